#ifndef TWINNOW_UI_TOOLKIT_H_
#define TWINNOW_UI_TOOLKIT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace twinnow {

// The controls of the window as the commands and the search see them. The desktop program
// implements them with Qt widgets or Win32 controls; the tests have plain in-memory ones
// (tests/support/memory_controls.h).

class Control {
 public:
  virtual ~Control() = default;
  virtual bool enabled() const = 0;
  // A disabled control raises no events.
  virtual void setEnabled(bool enabled) = 0;
};

// A list box of text lines, each with one 32-bit integer of user data. At most 32767 lines.
class ListBox : public Control {
 public:
  virtual std::int32_t listCount() const = 0;
  virtual std::u16string text(std::int32_t index) const = 0;
  virtual void setText(std::int32_t index, const std::u16string& text) = 0;
  // Appends a line at the end with item data 0.
  virtual void addItem(const std::u16string& text) = 0;
  // Removes line `index`; later lines move up.
  virtual void removeItem(std::int32_t index) = 0;
  // Removes the lines `ascending` names (in rising order, each once) in one pass; a list that
  // can drop many lines at once does so without moving the later lines once per line.
  virtual void removeItems(const std::vector<std::int32_t>& ascending) {
    for (auto line = ascending.rbegin(); line != ascending.rend(); ++line) removeItem(*line);
  }
  virtual void clear() = 0;
  // Index of the line added last, -1 when none was added since the last clear.
  virtual std::int32_t newIndex() const = 0;
  // Selected line, -1 for none. Setting it raises the selection-change event.
  virtual std::int32_t listIndex() const = 0;
  virtual void setListIndex(std::int32_t index) = 0;
  virtual std::int32_t itemData(std::int32_t index) const = 0;
  virtual void setItemData(std::int32_t index, std::int32_t data) = 0;
  // Width of `text` in this list's font, in twips.
  virtual std::int32_t textWidthTwips(const std::u16string& text) const = 0;
  // The largest textWidthTwips of the lines, 0 for none. A list that keeps its lines' widths
  // answers without measuring them all again.
  virtual std::int32_t widestTextTwips() const {
    std::int32_t widest = 0;
    for (std::int32_t i = 0; i < listCount(); ++i) {
      const std::int32_t width = textWidthTwips(text(i));
      if (width > widest) widest = width;
    }
    return widest;
  }
  // Horizontal scroll extent in pixels.
  virtual void setHorizontalExtent(std::int32_t pixels) = 0;
};

// A control whose size follows the window's (the result list), in twips.
class ControlSize {
 public:
  virtual ~ControlSize() = default;
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  virtual void setSize(std::int32_t width, std::int32_t height) = 0;
};

class TextBox : public Control {
 public:
  virtual std::u16string text() const = 0;
  virtual void setText(const std::u16string& text) = 0;
};

class CheckBox : public Control {
 public:
  // 0 clear, 1 checked.
  virtual int value() const = 0;
  virtual void setValue(int value) = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_TOOLKIT_H_

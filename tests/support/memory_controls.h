/*
 * Implements the toolkit's controls and window in plain members: setters store a value and getters
 * hand it back. A shared template adds the enabled flag to whichever toolkit interface it derives
 * from, and each control puts its own state on top. The list box does more, keeping its selection
 * and newest index in step with its lines and telling a callback when the list index is set.
 */
#ifndef TWINNOW_TESTS_SUPPORT_MEMORY_CONTROLS_H_
#define TWINNOW_TESTS_SUPPORT_MEMORY_CONTROLS_H_

#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit.h"
#include "ui/toolkit_services.h"

namespace twinnow {

// Controls that only hold their state: the scanner's window has no screen, and tests read
// what the commands left in them.

// The enabled state, which every control keeps alike.
template <typename Kind>
class MemoryControl : public Kind {
 public:
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }

 private:
  // Controls start out enabled.
  bool enabled_ = true;
};

// Indexes count from 0, and -1 stands for no selection or no newest line. Reading or writing a
// line goes through at(), so an index out of range, negative ones included, throws
// std::out_of_range. removeItem needs an index from 0 to listCount() - 1.
class MemoryListBox : public MemoryControl<ListBox>, public ControlSize {
 public:
  // Text and number travel together, so removing a line cannot pair a number with the wrong text.
  struct Line {
    std::u16string text;
    std::int32_t data = 0;
  };

  std::int32_t listCount() const override { return static_cast<std::int32_t>(lines_.size()); }
  std::u16string text(std::int32_t index) const override { return lines_.at(index).text; }
  void setText(std::int32_t index, const std::u16string& text) override {
    lines_.at(index).text = text;
  }
  void addItem(const std::u16string& text) override {
    lines_.push_back({text, 0});
    // Lines go to the end unsorted, so the newest is the last; a caller can pass newIndex() to
    // setItemData right after adding.
    newIndex_ = listCount() - 1;
  }
  void removeItem(std::int32_t index) override;
  void clear() override {
    lines_.clear();
    newIndex_ = -1;
    selected_ = -1;
  }
  std::int32_t newIndex() const override { return newIndex_; }
  std::int32_t listIndex() const override { return selected_; }
  void setListIndex(std::int32_t index) override;
  std::int32_t itemData(std::int32_t index) const override { return lines_.at(index).data; }
  void setItemData(std::int32_t index, std::int32_t data) override { lines_.at(index).data = data; }
  // 120 twips (8 pixels) per code unit: a fixed-width stand-in for a font.
  std::int32_t textWidthTwips(const std::u16string& text) const override {
    // Three code units give 360 twips; a character stored as a surrogate pair counts twice, 240.
    return static_cast<std::int32_t>(text.size()) * 120;
  }
  void setHorizontalExtent(std::int32_t pixels) override { extent_ = pixels; }
  std::int32_t width() const override { return width_; }
  std::int32_t height() const override { return height_; }
  void setSize(std::int32_t width, std::int32_t height) override {
    width_ = width;
    height_ = height;
  }

  std::int32_t horizontalExtent() const { return extent_; }
  const std::vector<Line>& lines() const { return lines_; }
  // Called after every change of the selection, as the toolkit's event would be.
  std::function<void()> onSelectionChange;

 private:
  std::vector<Line> lines_;
  std::int32_t newIndex_ = -1;
  std::int32_t selected_ = -1;
  std::int32_t extent_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

class MemoryTextBox : public MemoryControl<TextBox> {
 public:
  std::u16string text() const override { return text_; }
  void setText(const std::u16string& text) override { text_ = text; }

 private:
  std::u16string text_;
};

class MemoryCheckBox : public MemoryControl<CheckBox> {
 public:
  // The value is stored as given, with no check of its range.
  explicit MemoryCheckBox(int value = 0) : value_(value) {}
  int value() const override { return value_; }
  void setValue(int value) override { value_ = value; }

 private:
  int value_;
};

// Has no state beyond the shared enabled flag.
class MemoryButton : public MemoryControl<Button> {};

class MemoryLabel : public MemoryControl<Label> {
 public:
  std::u16string caption() const override { return caption_; }
  void setCaption(const std::u16string& caption) override { caption_ = caption; }

 private:
  std::u16string caption_;
};

// A window frame: its outer size, state and the close requests it received.
class MemoryFrame : public Window {
 public:
  std::u16string title() const override { return title_; }
  void setTitle(const std::u16string& title) override { title_ = title; }
  std::int32_t outerWidth() const override { return width; }
  std::int32_t outerHeight() const override { return height; }
  void setOuterSize(std::int32_t w, std::int32_t h) override {
    width = w;
    height = h;
  }
  bool minimized() const override { return isMinimized; }
  // Only counts the request; the frame stays usable and keeps its size and title.
  void close() override { ++closeRequests; }

  std::int32_t width = 0;
  std::int32_t height = 0;
  // No method here changes this, so a test sets it directly to play a minimized window.
  bool isMinimized = false;
  int closeRequests = 0;

 private:
  std::u16string title_;
};

}  // namespace twinnow

#endif  // TWINNOW_TESTS_SUPPORT_MEMORY_CONTROLS_H_

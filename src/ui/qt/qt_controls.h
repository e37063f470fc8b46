#ifndef TWINNOW_UI_QT_QT_CONTROLS_H_
#define TWINNOW_UI_QT_QT_CONTROLS_H_

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "ui/qt/line_model.h"
#include "ui/toolkit.h"
#include "ui/toolkit_services.h"

namespace twinnow {

// Twips per pixel of the window's layout (96 dots per inch).
inline constexpr int kTwipsPerPixel = 15;

// Shows a text that separates its lines with CR LF or a lone CR as Qt wants them.
QString displayText(const std::u16string& text);

// A list view whose horizontal scroll range is an extent set from outside, as a list box's
// horizontal extent is, rather than one that follows its contents. The bar is shown exactly
// while the extent exceeds the visible width; its visibility is never left to Qt, which would
// decide it from the contents and so undo the extent on every layout. It shows a LineModel of
// its own, every row one line high, so that a layout costs the same for any text.
class ExtentListView : public QListView {
 public:
  explicit ExtentListView(QWidget* parent);
  LineModel& lines() const { return *lines_; }
  void setHorizontalExtent(int pixels);
  int horizontalExtent() const { return extent_; }

 protected:
  void updateGeometries() override;

 private:
  void applyExtent();

  LineModel* lines_;
  int extent_ = 0;
  bool keepCurrentInSight_ = false;
};

// A push button whose access key clicks it at once. Qt's own handling presses the button and
// releases it on a 100 ms timer, which a busy run would serve only at its next status update.
class AccessKeyButton : public QPushButton {
 public:
  AccessKeyButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

 protected:
  bool event(QEvent* event) override;
};

// A control over a widget, whose enabled state is the widget's.
template <typename Kind, typename Widget>
class QtControl : public Kind {
 public:
  explicit QtControl(Widget* widget) : widget_(widget) {}
  bool enabled() const override { return widget_->isEnabled(); }
  void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }

 protected:
  Widget* widget_;
};

// A list box over an ExtentListView. Every selection change, by the user or by
// setListIndex, and every click on a line reaches `onSelectionChange`.
//
// Lines added are shown in batches: the view learns of them at the next event round (or when
// another change needs it), in one insertion, and a selection set meanwhile on a line not yet
// shown is applied then, once. What the list holds, its item data and its selection read back
// at once as they were set; `onSelectionChange` is still called on every setListIndex.
class QtListBox : public QtControl<ListBox, ExtentListView>, public ControlSize {
 public:
  explicit QtListBox(ExtentListView* widget);

  std::int32_t listCount() const override { return lines().size(); }
  std::u16string text(std::int32_t index) const override;
  void setText(std::int32_t index, const std::u16string& text) override;
  void addItem(const std::u16string& text) override;
  void removeItem(std::int32_t index) override;
  // One reset of the view for all: removing rows one by one costs the view a layout each. The
  // selected line keeps its selection where it stays.
  void removeItems(const std::vector<std::int32_t>& ascending) override;
  void clear() override;
  std::int32_t newIndex() const override { return newIndex_; }
  // The highlighted line, not Qt's current row: keyboard focus gives a list a current row
  // without selecting it, and commands that act on the selection must then do nothing.
  std::int32_t listIndex() const override;
  void setListIndex(std::int32_t index) override;
  std::int32_t itemData(std::int32_t index) const override;
  void setItemData(std::int32_t index, std::int32_t data) override;
  std::int32_t textWidthTwips(const std::u16string& text) const override;
  // Each line is measured once, as it is added, so a run's end measures nothing.
  std::int32_t widestTextTwips() const override;
  // The extent is one of the batch's visible results: the batch is shown first.
  void setHorizontalExtent(std::int32_t pixels) override;

  std::int32_t width() const override { return widget_->width() * kTwipsPerPixel; }
  std::int32_t height() const override { return widget_->height() * kTwipsPerPixel; }
  void setSize(std::int32_t width, std::int32_t height) override;

  // Shows the lines added since the last batch and the selection set meanwhile.
  void showBatch();

  std::function<void()> onSelectionChange;

 private:
  LineModel& lines() const { return widget_->lines(); }
  // Selects `index` (-1: none) in the view, scrolled into sight, without telling anyone.
  void selectInView(std::int32_t index);
  void changed();
  // Measures the lines from `first` on that have no width yet.
  void measureFrom(std::int32_t first) const;

  std::int32_t newIndex_ = -1;
  // A selection set on a line the view has not been shown yet; kNone when there is none.
  static constexpr std::int32_t kNone = -2;
  std::int32_t pendingSelection_ = kNone;
  bool batchQueued_ = false;
  // Set while the view's selection is changed from here: those changes are told by the caller.
  bool quiet_ = false;
};

class QtTextBox : public QtControl<TextBox, QLineEdit> {
 public:
  using QtControl::QtControl;
  std::u16string text() const override { return widget_->text().toStdU16String(); }
  void setText(const std::u16string& text) override {
    widget_->setText(QString::fromStdU16String(text));
  }
};

class QtButton : public QtControl<Button, QPushButton> {
 public:
  using QtControl::QtControl;
};

class QtCheckBox : public QtControl<CheckBox, QCheckBox> {
 public:
  using QtControl::QtControl;
  int value() const override { return widget_->isChecked() ? 1 : 0; }
  void setValue(int value) override { widget_->setChecked(value != 0); }
};

// Keeps the caption as set (with its CR LF) and shows it with Qt's line breaks.
class QtLabel : public QtControl<Label, QLabel> {
 public:
  using QtControl::QtControl;
  std::u16string caption() const override { return caption_; }
  void setCaption(const std::u16string& caption) override;

 private:
  std::u16string caption_;
};

// The form's frame. Sizes in twips over the widget's size in pixels.
class QtWindow : public Window {
 public:
  explicit QtWindow(QWidget* widget) : widget_(widget) {}
  std::u16string title() const override { return widget_->windowTitle().toStdU16String(); }
  void setTitle(const std::u16string& title) override {
    widget_->setWindowTitle(QString::fromStdU16String(title));
  }
  std::int32_t outerWidth() const override { return widget_->width() * kTwipsPerPixel; }
  std::int32_t outerHeight() const override { return widget_->height() * kTwipsPerPixel; }
  void setOuterSize(std::int32_t width, std::int32_t height) override;
  bool minimized() const override { return widget_->isMinimized(); }
  // Queued: the request usually comes from inside a handler of the window itself.
  void close() override;

 private:
  QWidget* widget_;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_QT_QT_CONTROLS_H_

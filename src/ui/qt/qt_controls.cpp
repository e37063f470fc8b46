#include "ui/qt/qt_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMetaObject>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace twinnow {

QString displayText(const std::u16string& text) {
  QString shown = QString::fromStdU16String(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

ExtentListWidget::ExtentListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A line wider than the extent is cut at the edge, not shortened with an ellipsis.
  setTextElideMode(Qt::ElideNone);
}

void ExtentListWidget::setHorizontalExtent(int pixels) {
  extent_ = pixels;
  applyExtent();
}

void ExtentListWidget::updateGeometries() {
  QListWidget::updateGeometries();
  applyExtent();
}

void ExtentListWidget::applyExtent() {
  // Showing the bar only takes height, which can bring the vertical bar and so narrow the view:
  // the extent then exceeds the width all the more. Hiding it can only widen the view. Either
  // way the decision holds after the relayout it causes, so layouts settle.
  const bool wide = extent_ > viewport()->width();
  const Qt::ScrollBarPolicy policy = wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != policy) {
    setHorizontalScrollBarPolicy(policy);
    // Lines are laid out as wide as the view while the bar is off: lay them out anew.
    scheduleDelayedItemsLayout();
  }
  if (!wide) return;
  const int visible = viewport()->width();
  horizontalScrollBar()->setPageStep(visible);
  horizontalScrollBar()->setRange(0, std::max(0, extent_ - visible));
}

bool AccessKeyButton::event(QEvent* event) {
  // An ambiguous key (two captions with one letter) keeps Qt's handling: it moves the focus.
  if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
    click();
    return true;
  }
  return QPushButton::event(event);
}

QtListBox::QtListBox(ExtentListWidget* widget) : QtControl(widget) {
  // The selection, not the current row: a mouse press moves the current row before it selects,
  // and keyboard focus moves it without selecting.
  QObject::connect(widget_, &QListWidget::itemSelectionChanged, [this] {
    if (onSelectionChange) onSelectionChange();
  });
  // A click on the line that is already selected counts as a selection change too: after a
  // run the newest line is selected, and clicking it must still show its file.
  QObject::connect(widget_, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
    if (onSelectionChange && widget_->row(item) == listIndex()) onSelectionChange();
  });
}

std::u16string QtListBox::text(std::int32_t index) const {
  const QListWidgetItem* item = widget_->item(index);
  return item ? item->text().toStdU16String() : std::u16string();
}

void QtListBox::setText(std::int32_t index, const std::u16string& text) {
  if (QListWidgetItem* item = widget_->item(index)) item->setText(QString::fromStdU16String(text));
}

void QtListBox::addItem(const std::u16string& text) {
  auto* item = new QListWidgetItem(QString::fromStdU16String(text));
  item->setData(Qt::UserRole, 0);
  widget_->addItem(item);
  newIndex_ = widget_->count() - 1;
}

void QtListBox::removeItem(std::int32_t index) {
  if (index < 0 || index >= widget_->count()) return;
  // Removing a line is no selection change; a removed selected line leaves none.
  const QSignalBlocker blocker(widget_);
  const bool wasSelected = listIndex() == index;
  delete widget_->takeItem(index);
  if (wasSelected) widget_->setCurrentRow(-1);
  if (newIndex_ >= widget_->count()) newIndex_ = widget_->count() - 1;
}

void QtListBox::clear() {
  const QSignalBlocker blocker(widget_);
  widget_->clear();
  newIndex_ = -1;
}

std::int32_t QtListBox::listIndex() const {
  const QList<QListWidgetItem*> selected = widget_->selectedItems();
  return selected.isEmpty() ? -1 : widget_->row(selected.front());
}

void QtListBox::setListIndex(std::int32_t index) {
  {
    const QSignalBlocker blocker(widget_);
    widget_->setCurrentRow(index >= 0 && index < widget_->count() ? index : -1);
  }
  if (onSelectionChange) onSelectionChange();
}

std::int32_t QtListBox::itemData(std::int32_t index) const {
  const QListWidgetItem* item = widget_->item(index);
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void QtListBox::setItemData(std::int32_t index, std::int32_t data) {
  if (QListWidgetItem* item = widget_->item(index)) item->setData(Qt::UserRole, data);
}

std::int32_t QtListBox::textWidthTwips(const std::u16string& text) const {
  return QFontMetrics(widget_->font()).horizontalAdvance(QString::fromStdU16String(text)) *
         kTwipsPerPixel;
}

void QtListBox::setSize(std::int32_t width, std::int32_t height) {
  widget_->resize(std::max(0, width / kTwipsPerPixel), std::max(0, height / kTwipsPerPixel));
}

void QtLabel::setCaption(const std::u16string& caption) {
  caption_ = caption;
  widget_->setText(displayText(caption));
}

void QtWindow::setOuterSize(std::int32_t width, std::int32_t height) {
  widget_->resize(width / kTwipsPerPixel, height / kTwipsPerPixel);
}

void QtWindow::close() {
  QMetaObject::invokeMethod(widget_, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace twinnow

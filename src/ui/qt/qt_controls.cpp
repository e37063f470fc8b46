#include "ui/qt/qt_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMetaObject>
#include <QScrollBar>
#include <QShortcutEvent>
#include <algorithm>

#include "ui/visible_controls.h"

namespace twinnow {

QString displayText(const std::u16string& text) {
  QString shown = QString::fromStdU16String(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

ExtentListView::ExtentListView(QWidget* parent) : QListView(parent), lines_(new LineModel(this)) {
  setModel(lines_);
  // Every row one line high: a layout then measures no row, whatever the list holds.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A line wider than the extent is cut at the edge, not shortened with an ellipsis.
  setTextElideMode(Qt::ElideNone);
}

void ExtentListView::setHorizontalExtent(int pixels) {
  extent_ = pixels;
  applyExtent();
}

void ExtentListView::updateGeometries() {
  QListView::updateGeometries();
  applyExtent();
}

void ExtentListView::applyExtent() {
  // Showing the bar only takes height, which can bring the vertical bar and so narrow the view:
  // the extent then exceeds the width all the more. Hiding it can only widen the view. Either
  // way the decision holds after the relayout it causes, so layouts settle.
  const bool wide = extent_ > viewport()->width();
  const Qt::ScrollBarPolicy policy = wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != policy) {
    setHorizontalScrollBarPolicy(policy);
    // Lines are laid out as wide as the view while the bar is off: lay them out anew.
    scheduleDelayedItemsLayout();
    // The bar takes the bottom row's place: the selected line (after a run, the newest) is
    // brought back into sight once the layout knows the new height.
    keepCurrentInSight_ = true;
  } else if (keepCurrentInSight_) {
    keepCurrentInSight_ = false;
    if (currentIndex().isValid()) scrollTo(currentIndex());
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

QtListBox::QtListBox(ExtentListView* widget) : QtControl(widget) {
  // The selection, not the current row: a mouse press moves the current row before it selects,
  // and keyboard focus moves it without selecting.
  QObject::connect(widget_->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    if (!quiet_) changed();
  });
  // A click on the line that is already selected counts as a selection change too: after a
  // run the newest line is selected, and clicking it must still show its file.
  QObject::connect(widget_, &QAbstractItemView::clicked, [this](const QModelIndex& index) {
    if (index.row() == listIndex()) changed();
  });
}

void QtListBox::changed() {
  if (onSelectionChange) onSelectionChange();
}

std::u16string QtListBox::text(std::int32_t index) const {
  return index >= 0 && index < listCount() ? lines().text(index) : std::u16string();
}

void QtListBox::setText(std::int32_t index, const std::u16string& text) {
  if (index >= 0 && index < listCount()) lines().setText(index, text);
}

void QtListBox::addItem(const std::u16string& text) {
  lines().append(text);
  newIndex_ = listCount() - 1;
  // Measured now, between the run's event rounds, rather than all at the run's end.
  measureFrom(newIndex_);
  if (!batchQueued_) {
    // Shown at the next event round, with every line added until then. Queued on the view,
    // so that a call still queued when the window goes is dropped with it.
    batchQueued_ = true;
    QMetaObject::invokeMethod(
        widget_, [this] { showBatch(); }, Qt::QueuedConnection);
  }
}

void QtListBox::showBatch() {
  batchQueued_ = false;
  lines().commit();
  if (pendingSelection_ != kNone) {
    const std::int32_t index = pendingSelection_;
    pendingSelection_ = kNone;
    selectInView(index);
  }
}

void QtListBox::removeItem(std::int32_t index) {
  if (index < 0 || index >= listCount()) return;
  showBatch();
  // Removing a line is no selection change; a removed selected line leaves none.
  quiet_ = true;
  const bool wasSelected = listIndex() == index;
  lines().remove(index);
  if (wasSelected) widget_->setCurrentIndex({});
  quiet_ = false;
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
}

void QtListBox::removeItems(const std::vector<std::int32_t>& ascending) {
  if (ascending.empty()) return;
  showBatch();
  const std::int32_t selected = listIndex();
  const auto before = std::lower_bound(ascending.begin(), ascending.end(), selected);
  const bool selectedGoes = before != ascending.end() && *before == selected;
  const auto shift = static_cast<std::int32_t>(before - ascending.begin());
  quiet_ = true;
  lines().removeMany(ascending);
  quiet_ = false;
  // Not a selection change: the line that was selected is selected again, now higher up.
  selectInView(selected < 0 || selectedGoes ? -1 : selected - shift);
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
}

void QtListBox::clear() {
  quiet_ = true;
  lines().clear();
  quiet_ = false;
  pendingSelection_ = kNone;
  newIndex_ = -1;
}

std::int32_t QtListBox::listIndex() const {
  if (pendingSelection_ != kNone) return pendingSelection_;
  const QModelIndexList selected = widget_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void QtListBox::setListIndex(std::int32_t index) {
  const std::int32_t target = index >= 0 && index < listCount() ? index : -1;
  if (lines().pending()) {
    // The view catches up with the batch; the selection is part of it.
    pendingSelection_ = target;
  } else {
    pendingSelection_ = kNone;
    selectInView(target);
  }
  changed();
}

void QtListBox::selectInView(std::int32_t index) {
  quiet_ = true;
  // The current index selects it (single selection) and scrolls it into sight.
  widget_->setCurrentIndex(index >= 0 ? widget_->model()->index(index, 0) : QModelIndex());
  if (index < 0) widget_->selectionModel()->clearSelection();
  quiet_ = false;
}

std::int32_t QtListBox::itemData(std::int32_t index) const {
  return index >= 0 && index < listCount() ? lines().lineData(index) : 0;
}

void QtListBox::setItemData(std::int32_t index, std::int32_t data) {
  if (index >= 0 && index < listCount()) lines().setLineData(index, data);
}

void QtListBox::setHorizontalExtent(std::int32_t pixels) {
  showBatch();
  widget_->setHorizontalExtent(pixels);
}

void QtListBox::measureFrom(std::int32_t first) const {
  const QFontMetrics metrics(widget_->font());
  for (std::int32_t i = first; i < listCount(); ++i) {
    if (lines().width(i) >= 0) continue;
    lines().setWidth(
        i, metrics.horizontalAdvance(QString::fromStdU16String(withVisibleControls(text(i)))));
  }
}

std::int32_t QtListBox::widestTextTwips() const {
  measureFrom(0);
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < listCount(); ++i) widest = std::max(widest, lines().width(i));
  return widest * kTwipsPerPixel;
}

std::int32_t QtListBox::textWidthTwips(const std::u16string& text) const {
  // As the row shows it.
  const std::u16string shown = withVisibleControls(text);
  return QFontMetrics(widget_->font()).horizontalAdvance(QString::fromStdU16String(shown)) *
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

#include "ui/qt/line_model.h"

#include "ui/visible_controls.h"

namespace twinnow {

void LineModel::append(const std::u16string& text) { lines_.push_back({text, 0, -1}); }

void LineModel::commit() {
  if (!pending()) return;
  // With 3 lines committed and 5 held, this announces rows 3 to 4. Without the check above, the
  // last row would come before the first.
  beginInsertRows({}, committed_, size() - 1);
  committed_ = size();
  endInsertRows();
}

void LineModel::setText(std::int32_t index, const std::u16string& text) {
  lines_[index].text = text;
  lines_[index].width = -1;
  // A waiting line has no row in the view yet, so there is no change to announce.
  if (index < committed_) {
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at);
  }
}

void LineModel::remove(std::int32_t index) {
  // Shown lines first, so that the row is the view's own.
  commit();
  beginRemoveRows({}, index, index);
  lines_.erase(lines_.begin() + index);
  committed_ = size();
  endRemoveRows();
}

void LineModel::removeMany(const std::vector<std::int32_t>& ascending) {
  beginResetModel();
  std::size_t kept = 0;
  auto next = ascending.begin();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (next != ascending.end() && *next == static_cast<std::int32_t>(i)) {
      ++next;
      continue;
    }
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
  committed_ = size();
  endResetModel();
}

void LineModel::clear() {
  beginResetModel();
  lines_.clear();
  committed_ = 0;
  endResetModel();
}

int LineModel::rowCount(const QModelIndex& parent) const {
  // A list has no child rows, so a valid parent has none.
  return parent.isValid() ? 0 : committed_;
}

QVariant LineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= committed_) return {};
  const Line& line = lines_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return holdsControls(line.text) ? QString::fromStdU16String(withVisibleControls(line.text))
                                      : QString::fromStdU16String(line.text);
    case Qt::UserRole:
      return line.data;
    case kRawTextRole:
      return QString::fromStdU16String(line.text);
    default:
      return {};
  }
}

}  // namespace twinnow

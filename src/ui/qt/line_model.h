#ifndef TWINNOW_UI_QT_LINE_MODEL_H_
#define TWINNOW_UI_QT_LINE_MODEL_H_

#include <QAbstractListModel>
#include <cstdint>
#include <string>
#include <vector>

namespace twinnow {

// The lines of a list box, each with its item data, for a QListView. Lines are appended
// without telling the view; commit() then shows every line appended since in one insertion,
// so a run that adds thousands of lines between two event rounds costs the view one layout,
// not one a line. Rows show the text with its control characters made visible; Qt::UserRole
// gives the item data, kRawTextRole the text as stored.
class LineModel : public QAbstractListModel {
 public:
  static constexpr int kRawTextRole = Qt::UserRole + 1;

  explicit LineModel(QObject* parent) : QAbstractListModel(parent) {}

  // Every line, committed or not.
  std::int32_t size() const { return static_cast<std::int32_t>(lines_.size()); }
  // The lines the view has been told of.
  std::int32_t committed() const { return committed_; }
  bool pending() const { return committed_ < size(); }

  void append(const std::u16string& text);
  void commit();
  const std::u16string& text(std::int32_t index) const { return lines_[index].text; }
  void setText(std::int32_t index, const std::u16string& text);
  std::int32_t lineData(std::int32_t index) const { return lines_[index].data; }
  // Item data is not shown: the view is not told.
  void setLineData(std::int32_t index, std::int32_t data) { lines_[index].data = data; }
  // A line's width as measured (pixels), -1 until it is; a new text is measured anew.
  std::int32_t width(std::int32_t index) const { return lines_[index].width; }
  void setWidth(std::int32_t index, std::int32_t width) const { lines_[index].width = width; }
  void remove(std::int32_t index);
  // Removes the lines `ascending` names (rising, each once) with one reset of the view.
  void removeMany(const std::vector<std::int32_t>& ascending);
  void clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Line {
    std::u16string text;
    std::int32_t data = 0;
    // A cache of what the text measures: not part of what the model shows.
    mutable std::int32_t width = -1;
  };
  std::vector<Line> lines_;
  std::int32_t committed_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_QT_LINE_MODEL_H_

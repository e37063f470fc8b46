#include "ui/qt/main_form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QResizeEvent>
#include <QShortcut>

namespace twinnow {

namespace {

// Places a widget by its twips rectangle.
void place(QWidget* widget, const TwipsRect& rect) {
  // Integer division drops the remainder: at 15 twips per pixel, 1000 twips become 66 pixels.
  widget->setGeometry(rect.left / kTwipsPerPixel, rect.top / kTwipsPerPixel,
                      rect.width / kTwipsPerPixel, rect.height / kTwipsPerPixel);
}

QKeySequence keyOf(ShortcutKey key) {
  switch (key) {
    case ShortcutKey::kF5:
      return QKeySequence(Qt::Key_F5);
    case ShortcutKey::kEscape:
      return QKeySequence(Qt::Key_Escape);
    case ShortcutKey::kNone:
      break;
  }
  return {};
}

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

MainForm::MainForm(ToolkitServices& services, Platform& platform) {
  setObjectName(QStringLiteral("fmMain"));
  // The classic 8-point dialog font: the layout's sizes were made for it.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  setFont(font);
  // The client area's place (move() would place the frame there).
  place(this, kMainFormRect);

  for (const ControlRow& row : mainControls()) createControl(row, font);
  for (std::size_t i = 0; i + 1 < widgets_.size(); ++i) {
    setTabOrder(widgets_[i], widgets_[i + 1]);
  }

  FormControls controls;
  controls.fmMain = &frame_;
  for (const auto& control : controls_) controls.controls.push_back(control.get());
  window_ = std::make_unique<MainWindow>(controls, services, platform);

  // Anywhere in the window, whichever control has the focus; a held key clicks once.
  for (const ControlRow& row : mainControls()) {
    if (row.key == ShortcutKey::kNone) continue;
    auto* shortcut = new QShortcut(keyOf(row.key), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    const ShortcutKey key = row.key;
    QObject::connect(shortcut, &QShortcut::activated, this,
                     [this, key] { window_->shortcut(key); });
  }
}

// Members go in reverse order: window_ before the adapters it points to, and the child widgets
// last, with the QWidget base.
MainForm::~MainForm() = default;

void MainForm::createControl(const ControlRow& row, const QFont& font) {
  // Taken before adopt() appends this row's adapter, so it is that adapter's place in controls_: 0
  // for the first row.
  const std::size_t index = controls_.size();
  const QString caption = fromUtf8(row.caption);
  QWidget* widget = nullptr;
  switch (row.kind) {
    case ControlKind::kListBox: {
      auto* list = adopt<QtListBox>(new ExtentListView(this));
      if (row.click.command != nullptr) {
        // back() is the QtListBox just adopted. window_ is still null here and is read only when
        // the handler runs.
        static_cast<QtListBox&>(*controls_.back()).onSelectionChange = [this, index] {
          window_->click(index);
        };
      }
      if (row.doubleClick.command != nullptr) {
        QObject::connect(list, &QAbstractItemView::doubleClicked, this,
                         [this, index](const QModelIndex&) { window_->doubleClick(index); });
      }
      widget = list;
      break;
    }
    case ControlKind::kTextBox:
      widget = adopt<QtTextBox>(new QLineEdit(this));
      break;
    case ControlKind::kButton: {
      auto* button = adopt<QtButton>(new AccessKeyButton(caption, this));
      if (row.boldCaption) {
        QFont bold = font;
        bold.setBold(true);
        button->setFont(bold);
      }
      QObject::connect(button, &QPushButton::clicked, this,
                       [this, index] { window_->click(index); });
      widget = button;
      break;
    }
    case ControlKind::kCheckBox: {
      auto* check = adopt<QtCheckBox>(new QCheckBox(caption, this));
      check->setChecked(row.checked != 0);
      widget = check;
      break;
    }
    case ControlKind::kLabel:
      widget = adopt<QtLabel>(new QLabel(this));
      break;
  }
  widget->setObjectName(fromUtf8(row.name));
  place(widget, row.rect);
  if (row.enabled == Enabled::kBusy) widget->setEnabled(false);
  widgets_.push_back(widget);
}

bool MainForm::load() {
  // loaded_ stays false while formLoad() runs, so resizes it causes are not forwarded.
  if (!window_->formLoad()) return false;
  loaded_ = true;
  return true;
}

void MainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (loaded_) window_->formResize();
}

void MainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising and restoring is a resize event of the window as well.
  if (loaded_ && event->type() == QEvent::WindowStateChange) window_->formResize();
}

void MainForm::closeEvent(QCloseEvent* event) {
  // QtWindow::close() ends up here too, so a refusal also stops a close the program asked for.
  if (window_->queryClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace twinnow

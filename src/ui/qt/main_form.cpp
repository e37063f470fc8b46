#include "ui/qt/main_form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QResizeEvent>

namespace twinnow {

namespace {

// Places a control by its twips rectangle.
void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                      height / kTwipsPerPixel);
}

QPushButton* button(QWidget* parent, const char* caption, int left, int top, int width,
                    int height) {
  auto* widget = new AccessKeyButton(QString::fromUtf8(caption), parent);
  place(widget, left, top, width, height);
  return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* caption, int left, int top, int width,
                    int height) {
  auto* widget = new QCheckBox(QString::fromUtf8(caption), parent);
  place(widget, left, top, width, height);
  return widget;
}

}  // namespace

MainForm::MainForm(ToolkitServices& services, Platform& platform) {
  setObjectName(QStringLiteral("fmMain"));
  createControls();

  MainControls controls;
  frame_ = std::make_unique<QtWindow>(this);
  liDir_ = std::make_unique<QtListBox>(widgets_.liDir);
  liOutput_ = std::make_unique<QtListBox>(widgets_.liOutput);
  txDir_ = std::make_unique<QtTextBox>(widgets_.txDir);
  ckFastMd5_ = std::make_unique<QtCheckBox>(widgets_.ckFastMd5);
  ckZero_ = std::make_unique<QtCheckBox>(widgets_.ckZero);
  label1_ = std::make_unique<QtLabel>(widgets_.Label1);
  auto wrap = [this](QPushButton* widget) {
    buttons_.push_back(std::make_unique<QtButton>(widget));
    return buttons_.back().get();
  };
  controls.fmMain = frame_.get();
  controls.liDir = liDir_.get();
  controls.liOutput = liOutput_.get();
  controls.liOutputSize = liOutput_.get();
  controls.txDir = txDir_.get();
  controls.btDirBrowse = wrap(widgets_.btDirBrowse);
  controls.btDirAdd = wrap(widgets_.btDirAdd);
  controls.btDirRemove = wrap(widgets_.btDirRemove);
  controls.btDirUp = wrap(widgets_.btDirUp);
  controls.btDirDown = wrap(widgets_.btDirDown);
  controls.btDirSave = wrap(widgets_.btDirSave);
  controls.btDirLoad = wrap(widgets_.btDirLoad);
  controls.btDirClear = wrap(widgets_.btDirClear);
  controls.btDirSort = wrap(widgets_.btDirSort);
  controls.btDirRev = wrap(widgets_.btDirRev);
  controls.btSaveLog = wrap(widgets_.btSaveLog);
  controls.ckFastMd5 = ckFastMd5_.get();
  controls.btClearLog = wrap(widgets_.btClearLog);
  controls.btInclude = wrap(widgets_.btInclude);
  controls.btExclude = wrap(widgets_.btExclude);
  controls.btWipeZero = wrap(widgets_.btWipeZero);
  controls.btWipeIdent = wrap(widgets_.btWipeIdent);
  controls.ckZero = ckZero_.get();
  controls.Label1 = label1_.get();
  controls.btRun = wrap(widgets_.btRun);
  controls.btCancel = wrap(widgets_.btCancel);

  window_ = std::make_unique<MainWindow>(controls, services, platform);
  connectEvents();
}

MainForm::~MainForm() = default;

void MainForm::createControls() {
  // The classic 8-point dialog font: the layout's sizes were made for it.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  setFont(font);

  // Client area at 1575, 1815 twips, 10590 x 6615 twips (move() would place the frame there).
  place(this, 1575, 1815, 10590, 6615);

  MainWidgets& w = widgets_;
  w.liDir = new ExtentListWidget(this);
  place(w.liDir, 60, 420, 6795, 1425);
  w.liOutput = new ExtentListWidget(this);
  place(w.liOutput, 60, 2400, 10455, 4155);
  w.txDir = new QLineEdit(this);
  place(w.txDir, 60, 60, 6795, 315);
  w.btDirBrowse = button(this, "&browse...", 6960, 60, 1155, 315);
  w.btDirAdd = button(this, "+ &add", 6960, 420, 1155, 315);
  w.btDirRemove = button(this, "- &remove", 6960, 780, 1155, 315);
  w.btDirUp = button(this, "^ move &up", 6960, 1140, 1155, 315);
  w.btDirDown = button(this, "v move &down", 6960, 1500, 1155, 315);
  w.btDirSave = button(this, "&save list...", 8160, 60, 1155, 315);
  w.btDirLoad = button(this, "&load list...", 8160, 420, 1155, 315);
  w.btDirClear = button(this, "&clear list", 8160, 780, 1155, 315);
  w.btDirSort = button(this, "s&ort list", 8160, 1140, 1155, 315);
  w.btDirRev = button(this, "r&everse list", 8160, 1500, 1155, 315);
  w.btSaveLog = button(this, "lo&g...", 9360, 60, 1155, 315);
  w.ckFastMd5 = checkBox(this, "fast md5", 9360, 420, 1095, 255);
  w.btClearLog = button(this, "clear log", 9360, 780, 1155, 315);
  w.btInclude = button(this, "&include...", 9360, 1140, 1155, 315);
  w.btExclude = button(this, "e&xclude...", 9360, 1500, 1155, 315);
  w.btWipeZero = button(this, "wipe &0", 60, 1920, 1455, 375);
  w.btWipeIdent = button(this, "wipe duplicates", 1620, 1920, 1455, 375);
  w.ckZero = checkBox(this, "0 ?", 3120, 1920, 615, 255);
  w.Label1 = new QLabel(this);
  place(w.Label1, 6960, 1860, 3495, 495);
  w.btRun = button(this, "R&un!", 3840, 1920, 1455, 375);
  w.btCancel = button(this, "Ca&ncel", 5400, 1920, 1455, 375);

  QFont bold = font;
  bold.setBold(true);
  w.btRun->setFont(bold);

  w.ckFastMd5->setChecked(false);
  w.ckZero->setChecked(true);
  w.btCancel->setEnabled(false);

  const QList<QWidget*> order = {
      w.liDir,      w.liOutput,    w.txDir,     w.btDirBrowse, w.btDirAdd,   w.btDirRemove,
      w.btDirUp,    w.btDirDown,   w.btDirSave, w.btDirLoad,   w.btDirClear, w.btDirSort,
      w.btDirRev,   w.btSaveLog,   w.ckFastMd5, w.btClearLog,  w.btInclude,  w.btExclude,
      w.btWipeZero, w.btWipeIdent, w.ckZero,    w.Label1,      w.btRun,      w.btCancel};
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

  const char* names[] = {"liDir",       "liOutput",  "txDir",     "btDirBrowse", "btDirAdd",
                         "btDirRemove", "btDirUp",   "btDirDown", "btDirSave",   "btDirLoad",
                         "btDirClear",  "btDirSort", "btDirRev",  "btSaveLog",   "ckFastMd5",
                         "btClearLog",  "btInclude", "btExclude", "btWipeZero",  "btWipeIdent",
                         "ckZero",      "Label1",    "btRun",     "btCancel"};
  for (qsizetype i = 0; i < order.size(); ++i) order[i]->setObjectName(QString::fromUtf8(names[i]));
}

void MainForm::connectEvents() {
  MainWindow* win = window_.get();
  const MainWidgets& w = widgets_;
  const std::pair<QPushButton*, void (MainWindow::*)()> clicks[] = {
      {w.btDirBrowse, &MainWindow::btDirBrowse_Click},
      {w.btDirAdd, &MainWindow::btDirAdd_Click},
      {w.btDirRemove, &MainWindow::btDirRemove_Click},
      {w.btDirUp, &MainWindow::btDirUp_Click},
      {w.btDirDown, &MainWindow::btDirDown_Click},
      {w.btDirSave, &MainWindow::btDirSave_Click},
      {w.btDirLoad, &MainWindow::btDirLoad_Click},
      {w.btDirClear, &MainWindow::btDirClear_Click},
      {w.btDirSort, &MainWindow::btDirSort_Click},
      {w.btDirRev, &MainWindow::btDirRev_Click},
      {w.btSaveLog, &MainWindow::btSaveLog_Click},
      {w.btClearLog, &MainWindow::btClearLog_Click},
      {w.btInclude, &MainWindow::btInclude_Click},
      {w.btExclude, &MainWindow::btExclude_Click},
      {w.btWipeZero, &MainWindow::btWipeZero_Click},
      {w.btWipeIdent, &MainWindow::btWipeIdent_Click},
      {w.btRun, &MainWindow::btRun_Click},
      {w.btCancel, &MainWindow::btCancel_Click},
  };
  for (const auto& [widget, handler] : clicks) {
    // A named copy: clang 14 cannot capture a structured binding.
    QObject::connect(widget, &QPushButton::clicked, this,
                     [win, click = handler] { (win->*click)(); });
  }
  liOutput_->onSelectionChange = [win] { win->liOutput_Click(); };
  QObject::connect(w.liOutput, &QListWidget::itemDoubleClicked, this,
                   [win](QListWidgetItem*) { win->liOutput_DblClick(); });
}

bool MainForm::load() {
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
  if (window_->queryClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace twinnow

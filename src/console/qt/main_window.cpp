/*
 * Builds the console's window from plain Qt widgets at fixed coordinates and wraps them in
 * adapters, through which the rest of the program drives them. The constructor makes the widgets
 * group by group, then chains the tab order, then creates the adapters, then the menus; each step
 * uses pointers or objects left by the ones before, so the order matters. Controls() hands out the
 * adapters, and the setters pass handlers on to the log's menu, the log adapter or the message
 * box. Closing runs the close handler under the guard, which decides whether the window goes.
 */
#include "console/qt/main_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <string>

#include "console/qt/classic_group_box.h"
#include "console/qt/indicator_shape.h"
#include "console/qt/log_menu.h"
#include "console/qt/qt_text.h"
#include "console/qt/send_picture.h"
#include "console/qt/spoken_menu.h"
#include "console/window_design.h"
#include "core/texts.h"
#include "core/version.h"

namespace zmt {

// Holds one adapter for each control the program drives. The constructor copies the widget
// pointers out of the window, so it must run after the Build methods; before them every pointer is
// still null. A control added to the window needs its member here, its initialiser and its entry
// in Controls().
struct MainWindow::Adapters {
  Adapters(MainWindow& w, HandlerGuard& g)
      : chkCom(w.chkCom_, g),
        shpCom(w.shpCom_),
        chkTcp(w.chkTcp_, g),
        shpTCP(w.shpTCP_),
        cbCom(w.cbCom_, g),
        edtTCP(w.edtTCP_),
        cbBaud(w.cbBaud_, g),
        edtPort(w.edtPort_),
        chkService(w.chkService_, g),
        shpService(w.shpService_),
        pb1(w.pb1_),
        edtMachineID(w.edtMachineID_),
        lbCmd(w.lbCmd_),
        cbCmd(w.cbCmd_, g),
        btnSend(w.btnSend_, g),
        lbparam(w.lbparam_),
        cbParam(w.cbParam_, g),
        edtRecieve(w.edtRecieve_),
        mmRecieve(w.mmRecieve_),
        btnClose(w.btnClose_, g),
        tmr0(design::kTmr0Interval, g),
        tmr1(design::kTmr1Interval, g),
        box(&w) {}
  QtCheckBox chkCom;
  QtShape shpCom;
  QtCheckBox chkTcp;
  QtShape shpTCP;
  QtComboBox cbCom;
  QtEdit edtTCP;
  QtComboBox cbBaud;
  QtEdit edtPort;
  QtCheckBox chkService;
  QtShape shpService;
  QtProgressBar pb1;
  QtEdit edtMachineID;
  QtLabel lbCmd;
  QtComboBox cbCmd;
  QtButton btnSend;
  QtLabel lbparam;
  QtComboBox cbParam;
  QtEdit edtRecieve;
  QtMemo mmRecieve;
  QtButton btnClose;
  // The timers and the box have no placed widget behind them; the box only takes the window as its
  // parent.
  QtTimer tmr0;
  QtTimer tmr1;
  QtMessageBox box;
};

namespace {

// The parent owns the new widget, so nothing here deletes it. The coordinates count from the
// parent's corner: chkCom at 16, 24 inside GroupBox1 at 8, 8 stands at 24, 32 in the window.
template <typename T>
T* Place(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* widget = new T(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// Only the position is fixed; the size follows the text in the font the label has at this moment.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(ToQt(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The label announces the field (and, on Linux, is what a screen reader
// reads for a combo box, whose own name is its current item); the accessible
// name is the label's text unless the caption repeats elsewhere.
void Captioned(QWidget* control, QLabel* label, const char* name = nullptr) {
  label->setBuddy(control);
  control->setAccessibleName(name ? ToQt(name) : label->text());
}

void Indicates(IndicatorShape* shape, const char* subject, const char* on, const char* off) {
  shape->SetMeaning(ToQt(subject), ToQt(on), ToQt(off));
}

void HandCursor(std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) w->setCursor(Qt::PointingHandCursor);
}

// Operators used to Windows press a focused button with Enter as well as
// Space; Qt's buttons take Enter only in dialogs unless told to.
void PressedByEnter(QPushButton* button) { button->setAutoDefault(true); }

// Qt gives a plain top-level widget the role of a client area, which a screen
// reader does not announce as a window; the console's window is one.
QAccessibleInterface* ConsoleWindowAccessible(const QString& /*className*/, QObject* object) {
  // MainWindow declares no Q_OBJECT, so its class name reaches Qt as that of its base; only the
  // cast tells it from other widgets.
  if (auto* window = dynamic_cast<MainWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  // Null lets Qt go on to its other factories for every other object.
  return nullptr;
}

}  // namespace

QFont ConsoleFont() {
  const QString family = QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))
                             ? QStringLiteral("MS Sans Serif")
                             : QStringLiteral("Liberation Sans");
  QFont font(family);
  font.setPixelSize(11);
  return font;
}

QIcon ConsoleIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 128}) {
    // Read as PNG and nothing else: left to guess, Qt asks every image
    // plugin whether it can read the file, even one named .png, and so loads
    // the GIF, ICO and JPEG plugins (and libjpeg) at every start for nothing.
    QImageReader reader(QStringLiteral(":/zmtteszt/zmtteszt-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    // A picture that could not be read gives a null pixmap, which QIcon ignores: the icon then
    // lacks that size.
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

MainWindow::MainWindow(HandlerGuard& guard) : guard_(guard) {
  // The static makes the installation happen once, however many windows are built. installFactory
  // returns nothing, so the comma expression supplies the value to store.
  [[maybe_unused]] static const bool accessibleAsWindow =
      (QAccessible::installFactory(ConsoleWindowAccessible), true);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQt(std::string(texts::kWindowCaptionBeforeVersion) + kProjectVersion));
  // Set before the groups are built: the children inherit this font, and the captions measure
  // themselves in it as they are created.
  setFont(ConsoleFont());
  setWindowIcon(ConsoleIcon());
  // No layout manages the controls, so a resized window would only cut them off or leave empty
  // space.
  setFixedSize(675, 443);

  BuildLinkGroup();
  BuildCommandGroup();
  BuildReceiveGroup();
  btnClose_ = Place<QPushButton>(this, "btnClose", 296, 400, 113, 33);
  btnClose_->setText(ToQt(texts::kClose));
  PressedByEnter(btnClose_);
  HandCursor({btnClose_});
  SetTabOrder();

  adapters_ = std::make_unique<Adapters>(*this, guard_);
  // The menu keeps references to the log adapter and the box, so both must exist first and outlive
  // it.
  logMenu_ = std::make_unique<LogMenu>(mmRecieve_, adapters_->mmRecieve, adapters_->box, guard_);
  answerMenu_ = std::make_unique<SpokenFieldMenu>(edtRecieve_, ToQt(texts::kAnswerMenuName));
}

// Defined here, where Adapters and the menu classes are complete types, as unique_ptr needs to
// delete them. Members go in reverse order of declaration: the menus first, then the adapters they
// refer to, and last the widgets, which the QWidget base deletes as its children.
MainWindow::~MainWindow() = default;

// The serial settings fill the left column at 16 and the TCP settings the right one at 168, each
// caption 16 pixels above its field.
void MainWindow::BuildLinkGroup() {
  groupBox1_ = Place<ClassicGroupBox>(this, "GroupBox1", 8, 8, 281, 153);
  groupBox1_->setTitle(ToQt(texts::kGroupLink));
  QWidget* g = groupBox1_;

  chkCom_ = Place<QCheckBox>(g, "chkCom", 16, 24, 81, 17);
  chkCom_->setText(ToQt(texts::kSerialPort));
  shpCom_ = Place<IndicatorShape>(g, "shpCom", 104, 24, 17, 17);
  chkTcp_ = Place<QCheckBox>(g, "chkTcp", 168, 24, 65, 17);
  chkTcp_->setText(ToQt(texts::kTcpIp));
  shpTCP_ = Place<IndicatorShape>(g, "shpTCP", 248, 24, 17, 17);
  Indicates(shpCom_, texts::kSerialIndicator, texts::kLinkOn, texts::kLinkOff);
  Indicates(shpTCP_, texts::kTcpIndicator, texts::kLinkOn, texts::kLinkOff);

  QLabel* label5 = Caption(g, "Label5", texts::kPortLabel, 16, 56);
  cbCom_ = Place<QComboBox>(g, "cbCom", 16, 72, 105, 21);
  for (const char* item : design::kComItems) cbCom_->addItem(ToQt(item));
  cbCom_->setCurrentIndex(0);
  // The serial and the TCP port share the caption kPortLabel, so each gets a name that tells them
  // apart by ear.
  Captioned(cbCom_, label5, texts::kSerialPortName);

  QLabel* label2 = Caption(g, "Label2", texts::kIpLabel, 168, 56);
  edtTCP_ = Place<QLineEdit>(g, "edtTCP", 168, 72, 97, 21);
  edtTCP_->setText(ToQt(design::kDefaultAddress));
  Captioned(edtTCP_, label2);

  QLabel* label4 = Caption(g, "Label4", texts::kBaudLabel, 16, 104);
  cbBaud_ = Place<QComboBox>(g, "cbBaud", 16, 120, 105, 21);
  for (const char* item : design::kBaudItems) cbBaud_->addItem(ToQt(item));
  cbBaud_->setCurrentIndex(0);
  Captioned(cbBaud_, label4);

  QLabel* label3 = Caption(g, "Label3", texts::kPortLabel, 168, 104);
  edtPort_ = Place<QLineEdit>(g, "edtPort", 168, 120, 97, 21);
  edtPort_->setText(ToQt(design::kDefaultPort));
  Captioned(edtPort_, label3, texts::kTcpPortName);

  HandCursor({chkCom_, chkTcp_, cbCom_, cbBaud_});
}

void MainWindow::BuildCommandGroup() {
  groupBox2_ = Place<ClassicGroupBox>(this, "GroupBox2", 304, 8, 361, 153);
  groupBox2_->setTitle(ToQt(texts::kGroupCommands));
  QWidget* g = groupBox2_;

  chkService_ = Place<QCheckBox>(g, "chkService", 16, 17, 78, 17);
  chkService_->setText(ToQt(texts::kServiceMode));
  shpService_ = Place<IndicatorShape>(g, "shpService", 96, 16, 17, 17);
  Indicates(shpService_, texts::kServiceIndicator, texts::kServiceOn, texts::kServiceOff);
  pb1_ = Place<QProgressBar>(g, "pb1", 120, 16, 137, 17);
  pb1_->setOrientation(Qt::Horizontal);
  pb1_->setTextVisible(false);
  pb1_->setFocusPolicy(Qt::NoFocus);
  pb1_->setAccessibleName(ToQt(texts::kWaitName));  // else it takes the group's caption

  QLabel* label6 = Caption(g, "Label6", texts::kMachineIdLabel, 265, 19);
  edtMachineID_ = Place<QLineEdit>(g, "edtMachineID", 265, 37, 81, 21);
  edtMachineID_->setText(ToQt(design::kDefaultMachineId));
  Captioned(edtMachineID_, label6);

  QLabel* label1 = Caption(g, "Label1", texts::kCommandLabel, 16, 56);
  lbCmd_ = Caption(g, "lbCmd", design::kLbCmdPlaceholder, 66, 56);
  cbCmd_ = Place<QComboBox>(g, "cbCmd", 16, 72, 241, 21);
  Captioned(cbCmd_, label1);

  // The button runs from 72 to 142 and so stands beside both boxes, which cover 72 to 93 and 120
  // to 141.
  btnSend_ = Place<QPushButton>(g, "btnSend", 264, 72, 90, 70);
  btnSend_->setText(ToQt(texts::kSend));
  btnSend_->setIcon(SendPicture());
  btnSend_->setIconSize(QSize(16, 16));
  PressedByEnter(btnSend_);

  QLabel* label7 = Caption(g, "Label7", texts::kParameterLabel, 16, 104);
  // Like lbCmd, this label sits to the right of a fixed caption and is refitted by
  // QtLabel::SetCaption when its text changes.
  lbparam_ = Caption(g, "lbparam", design::kLbParamPlaceholder, 73, 104);
  cbParam_ = Place<QComboBox>(g, "cbParam", 16, 120, 241, 21);
  // Must come first: the completer, the edit text and lineEdit() below exist only for an editable
  // box.
  cbParam_->setEditable(true);
  cbParam_->setInsertPolicy(QComboBox::NoInsert);
  // Without this, Qt would complete what the operator types to one of the listed items.
  cbParam_->setCompleter(nullptr);
  cbParam_->setEditText(QString::fromUtf8(design::kCbParamPlaceholder));
  Captioned(cbParam_, label7);
  // The box is named by its text on Linux and announced through its caption;
  // the text field inside reports the focus too, and carries the caption for
  // a reader that walks into it.
  cbParam_->lineEdit()->setAccessibleName(label7->text());

  HandCursor({chkService_, cbCmd_, btnSend_, cbParam_});
}

void MainWindow::BuildReceiveGroup() {
  groupBox3_ = Place<ClassicGroupBox>(this, "GroupBox3", 8, 184, 657, 209);
  groupBox3_->setTitle(ToQt(texts::kGroupReceive));
  QWidget* g = groupBox3_;

  edtRecieve_ = Place<QLineEdit>(g, "edtRecieve", 8, 16, 641, 21);
  edtRecieve_->setText(QString::fromUtf8(design::kEdtRecievePlaceholder));
  edtRecieve_->setAccessibleName(ToQt(texts::kAnswerName));

  mmRecieve_ = Place<QPlainTextEdit>(g, "mmRecieve", 8, 40, 641, 161);
  // Filled before the adapters are made, because QtMemo's constructor looks at the document to
  // learn whether the log already has lines.
  mmRecieve_->setPlainText(QString::fromUtf8(design::kMmRecievePlaceholder));
  mmRecieve_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmRecieve_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmRecieve_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Otherwise Tab would type a tab character into the log and the keyboard could not move on to
  // the close button.
  mmRecieve_->setTabChangesFocus(true);
  mmRecieve_->setAccessibleName(ToQt(texts::kLogName));
}

void MainWindow::SetTabOrder() {
  const QWidget* order[] = {chkCom_,       chkTcp_,     edtTCP_,     edtPort_, cbCom_,
                            cbBaud_,       cbCmd_,      chkService_, btnSend_, cbParam_,
                            edtMachineID_, edtRecieve_, mmRecieve_,  btnClose_};
  // Each call puts the second widget right after the first, so the chain must be linked from the
  // front. The 14 entries make 13 pairs; the bound i + 1 keeps the last pair inside the array.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
  }
}

// The adapters belong to this window, so the result must not be used after the window is gone.
FormControls MainWindow::Controls() {
  auto& a = *adapters_;
  return FormControls{
      .form = *this,
      .chkCom = a.chkCom,
      .shpCom = a.shpCom,
      .chkTcp = a.chkTcp,
      .shpTCP = a.shpTCP,
      .cbCom = a.cbCom,
      .edtTCP = a.edtTCP,
      .cbBaud = a.cbBaud,
      .edtPort = a.edtPort,
      .chkService = a.chkService,
      .shpService = a.shpService,
      .pb1 = a.pb1,
      .edtMachineID = a.edtMachineID,
      .lbCmd = a.lbCmd,
      .cbCmd = a.cbCmd,
      .btnSend = a.btnSend,
      .lbparam = a.lbparam,
      .cbParam = a.cbParam,
      .edtRecieve = a.edtRecieve,
      .mmRecieve = a.mmRecieve,
      .btnClose = a.btnClose,
      .tmr0 = a.tmr0,
      .tmr1 = a.tmr1,
      .box = a.box,
  };
}

void MainWindow::ShowCentred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // On a free area of 1920 by 1040 at the origin the centres are 959, 519 and 337, 221, so the
    // window moves to 622, 298. Without a screen the position is left alone.
    move(area.center() - rect().center());
  }
  show();
  chkCom_->setFocus();
}

// The menu is built anew at each opening, so a handler given later shows up the next time.
void MainWindow::SetOnGraphRequested(std::function<void()> handler) {
  logMenu_->SetOnGraphRequested(std::move(handler));
}

void MainWindow::SetOnHistoryRequested(std::function<void()> handler) {
  logMenu_->SetOnHistoryRequested(std::move(handler));
}

// The watcher runs inside AppendLine, before the line is batched, so it hears of a line before the
// log shows it.
void MainWindow::SetOnLogLine(std::function<void(const std::string&)> watcher) {
  adapters_->mmRecieve.SetOnAppend(std::move(watcher));
}

// click() emits the same signal as the mouse, so the handler runs under the guard here too.
void MainWindow::PressSend() { btnSend_->click(); }

// The menu stores only a pointer, so the box must live as long as the menu may use it.
void MainWindow::SetMenuBox(MessageBox& box) { logMenu_->SetBox(box); }

void MainWindow::SetBeforeBox(std::function<void()> hook) {
  adapters_->box.SetBeforeShow(std::move(hook));
}

// Close() and the window's close button both arrive here, since QWidget::close() sends this event.
void MainWindow::closeEvent(QCloseEvent* event) {
  // The close goes on only when saving the settings succeeded; otherwise the
  // error is reported and the window stays, so a later close tries again.
  if (guard_.Run(onClose_)) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace zmt

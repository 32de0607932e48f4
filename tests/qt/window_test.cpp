// The real window: its layout, names, start-up state and the command box.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/colours.h"
#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"

namespace zmt {

using test_support::Find;

// Checks the window by itself, with no device behind it: geometry, accessibility, keyboard
// handling, start-up contents and painted pixels. A new console is started before each test and
// each data row and stopped after it, so a test may change focus, selection or colours without
// affecting the next. Widgets are looked up by object name, which makes those names part of what
// is tested. The _data slots run before init() and therefore only fill tables; they cannot use the
// window.
class WindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

 private slots:
  // Called without settings, so the tests see the console's defaults, such as machine number 0 and
  // the ADC command.
  void init() { Start(); }
  void cleanup() { Stop(); }

  void windowHasItsCaptionAndFixedClientArea() {
    // The design's caption; its version is the project's.
    QCOMPARE(w().windowTitle(), QStringLiteral("ZMT tesztprogram ver: 1.0.1"));
    QCOMPARE(w().size(), QSize(675, 443));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(w().minimumSize(), w().maximumSize());
  }

  void controlsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Positions are relative to the parent, so controls in a group count from the group's corner:
    // chkService at 16, 17 in GroupBox2 at 304, 8 stands at 320, 25 in the window.
    const struct {
      const char* name;
      int x, y, w, h;
    } places[] = {
        {"GroupBox1", 8, 8, 281, 153},   {"chkCom", 16, 24, 81, 17},
        {"shpCom", 104, 24, 17, 17},     {"chkTcp", 168, 24, 65, 17},
        {"shpTCP", 248, 24, 17, 17},     {"cbCom", 16, 72, 105, 21},
        {"edtTCP", 168, 72, 97, 21},     {"cbBaud", 16, 120, 105, 21},
        {"edtPort", 168, 120, 97, 21},   {"GroupBox2", 304, 8, 361, 153},
        {"chkService", 16, 17, 78, 17},  {"shpService", 96, 16, 17, 17},
        {"pb1", 120, 16, 137, 17},       {"edtMachineID", 265, 37, 81, 21},
        {"cbCmd", 16, 72, 241, 21},      {"btnSend", 264, 72, 90, 70},
        {"cbParam", 16, 120, 241, 21},   {"GroupBox3", 8, 184, 657, 209},
        {"edtRecieve", 8, 16, 641, 21},  {"mmRecieve", 8, 40, 641, 161},
        {"btnClose", 296, 400, 113, 33},
    };
    for (const auto& p : places)
      QTest::newRow(p.name) << QString::fromLatin1(p.name) << QRect(p.x, p.y, p.w, p.h);
  }
  void controlsStandAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* widget = w().findChild<QWidget*>(name);
    // Checked before the pointer is used, so a renamed control fails with its name instead of
    // crashing the test.
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
  }

  void labelsFitTheirTextAndDoNotRunIntoTheirNeighbours() {
    // "Paraméter:" must end before lbparam; "Gépcím: (0-255)" within the group.
    auto* label7 = Find<QLabel>(w(), "Label7");
    auto* lbparam = Find<QLabel>(w(), "lbparam");
    // right() is the last pixel column inside the label, x + width - 1. A label at 16 with a width
    // of 50 ends at 65, and its neighbour may begin at 66. The comparison makes sense only between
    // labels with the same parent.
    QVERIFY(label7->geometry().right() < lbparam->geometry().left());
    auto* label1 = Find<QLabel>(w(), "Label1");
    auto* lbCmd = Find<QLabel>(w(), "lbCmd");
    QVERIFY(label1->geometry().right() < lbCmd->geometry().left());
    auto* label6 = Find<QLabel>(w(), "Label6");
    // 361 is the width of GroupBox2, in whose coordinates Label6 is placed.
    QVERIFY(label6->geometry().right() < 361);
    for (auto* label : w().findChildren<QLabel*>()) {
      // sizeHint() is the room the text needs in the current font, so a longer caption or a wider
      // font shows up here as cut-off text.
      QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
    }
  }

  void fieldsCarryTheirAccessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The two "Port:" captions and the answer field and log under "Fogadás"
    // need names of their own; the rest are named by their caption.
    const std::pair<const char*, const char*> names[] = {
        {"cbCom", texts::kSerialPortName},
        {"edtTCP", texts::kIpLabel},
        {"cbBaud", texts::kBaudLabel},
        {"edtPort", texts::kTcpPortName},
        {"edtMachineID", texts::kMachineIdLabel},
        {"cbCmd", texts::kCommandLabel},
        {"cbParam", texts::kParameterLabel},
        {"edtRecieve", texts::kAnswerName},
        {"mmRecieve", texts::kLogName},
    };
    // Qt Test stores a plain char string as a QString, which fits the "name" column. The label
    // goes through fromUtf8 because the captions hold accented letters.
    for (const auto& [name, label] : names) QTest::newRow(name) << name << QString::fromUtf8(label);
  }
  void fieldsCarryTheirAccessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(w().findChild<QWidget*>(name)->accessibleName(), label);
  }

  void noTwoFieldsShareAnAccessibleName() {
    QStringList names;
    for (QWidget* widget : w().findChildren<QWidget*>()) {
      // An editable combo box holds a line edit of its own. It belongs to the box and would
      // otherwise be counted as a further field, as with cbParam at start-up.
      if (qobject_cast<QLineEdit*>(widget) && qobject_cast<QComboBox*>(widget->parentWidget()))
        continue;
      if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
          qobject_cast<QPlainTextEdit*>(widget)) {
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        names << widget->accessibleName();
      }
    }
    // Four line edits, four combo boxes and the log make nine. The fixed number catches a field
    // that was added or lost; the same number after removing duplicates shows that no two names
    // are equal.
    QCOMPARE(names.size(), 9);
    names.removeDuplicates();
    QCOMPARE(names.size(), 9);
  }

  void aScreenReaderFindsAWindowAndNamesWhatHasNoCaption() {
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&w());
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), w().windowTitle());
    // The progress bar is hidden at start-up, yet its name can already be queried.
    QCOMPARE(QAccessible::queryAccessibleInterface(Find<QProgressBar>(w(), "pb1"))
                 ->text(QAccessible::Name),
             QString::fromUtf8(texts::kWaitName));
    // Typing a parameter, the text field inside the box holds the focus.
    auto* param = Find<QComboBox>(w(), "cbParam");
    param->setFocus();
    // The focus is followed the way a screen reader does it, from the box to its focused child.
    // That child has to give the box's label as its own name, or the user would hear an unnamed
    // text field.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(param)->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->object(), param->lineEdit());
    QCOMPARE(focused->text(QAccessible::Name), QString::fromUtf8(texts::kParameterLabel));
  }

  void aFocusedButtonIsPressedByEnterAsByTheSpaceBar_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; Qt treats them as
    // different keys, so both need a row. The casts match the int column.
    QTest::newRow("Küldés, Enter") << "btnSend" << int(Qt::Key_Return);
    QTest::newRow("Küldés, keypad Enter") << "btnSend" << int(Qt::Key_Enter);
    QTest::newRow("Küldés, space bar") << "btnSend" << int(Qt::Key_Space);
    QTest::newRow("Bezár, Enter") << "btnClose" << int(Qt::Key_Return);
  }
  void aFocusedButtonIsPressedByEnterAsByTheSpaceBar() {
    QFETCH(QString, button);
    QFETCH(int, key);
    auto* pressed = Find<QPushButton>(w(), qPrintable(button));
    pressed->setFocus();
    // The spy and the closer are both set up before the key press: the warning is modal and may
    // hold up keyClick() until it is closed.
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    test_support::ModalCloser closer;  // Küldés outside service mode warns
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE(clicks.size(), 1);
    // The two buttons are told apart by their effect. The fresh console is not in service mode, so
    // btnSend brings up the warning, while btnClose hides the window.
    if (button == "btnSend") {
      QTRY_COMPARE(closer.closed, 1);
      QCOMPARE(closer.title, QString::fromUtf8(texts::kWarningTitle));
    } else {
      QTRY_VERIFY(!w().isVisible());
    }
  }

  void eachCaptionLabelsItsField_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    const std::pair<const char*, const char*> pairs[] = {
        {"Label5", "cbCom"},   {"Label2", "edtTCP"},       {"Label4", "cbBaud"},
        {"Label3", "edtPort"}, {"Label6", "edtMachineID"}, {"Label1", "cbCmd"},
        {"Label7", "cbParam"},
    };
    // Rows are named after the field, since the label numbers do not follow the order of the
    // fields.
    for (const auto& [label, field] : pairs) QTest::newRow(field) << label << field;
  }
  void eachCaptionLabelsItsField() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    auto* caption = w().findChild<QLabel*>(label);
    auto* control = w().findChild<QWidget*>(field);
    QCOMPARE(caption->buddy(), control);
    // What a screen reader follows: the caption is the label of the field.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface);
    bool labelled = false;
    // A control can have several relations, so all labels are searched and one match is enough. It
    // must be the very caption widget, and its spoken name must equal the text on screen.
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
      labelled = labelled ||
                 (other->object() == caption && other->text(QAccessible::Name) == caption->text());
    }
    QVERIFY(labelled);
  }

  void indicatorsTellTheirStateInWords_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("on");
    // Builds both expected names as subject, colon, space and state, so a row gives only the parts
    // and the punctuation is kept in one place.
    const auto row = [](const char* name, const char* subject, const char* off, const char* on) {
      const QString s = QString::fromUtf8(subject) + QStringLiteral(": ");
      QTest::newRow(name) << name << s + QString::fromUtf8(off) << s + QString::fromUtf8(on);
    };
    row("shpCom", texts::kSerialIndicator, texts::kLinkOff, texts::kLinkOn);
    row("shpTCP", texts::kTcpIndicator, texts::kLinkOff, texts::kLinkOn);
    row("shpService", texts::kServiceIndicator, texts::kServiceOff, texts::kServiceOn);
  }
  void indicatorsTellTheirStateInWords() {
    QFETCH(QString, name);
    QFETCH(QString, off);
    QFETCH(QString, on);
    const FormControls controls = app->Window().Controls();
    // A name other than the first two falls through to shpService, so a new indicator needs a
    // branch here as well as a row. The members are references, which is why a const FormControls
    // still gives a Shape that can be painted.
    Shape& shape = name == "shpCom"   ? controls.shpCom
                   : name == "shpTCP" ? controls.shpTCP
                                      : controls.shpService;
    QWidget* widget = w().findChild<QWidget*>(name);
    QCOMPARE(widget->accessibleName(), off);  // painted red at start-up
    // Only the colour is set. The accessible name has to follow from it, and the way back to the
    // off colour shows that the name is not changed just once.
    shape.SetBrushColour(kIndicatorOn);
    QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), on);
    shape.SetBrushColour(kIndicatorOff);
    QCOMPARE(widget->accessibleName(), off);
  }

  void groupFramesRunThroughTheMiddleOfTheirCaptions_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("topmost");
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "chkCom";
    QTest::newRow("GroupBox2") << "GroupBox2"
                               << "chkService";
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << "edtRecieve";
  }
  void groupFramesRunThroughTheMiddleOfTheirCaptions() {
    QFETCH(QString, group);
    QFETCH(QString, topmost);
    auto* box = w().findChild<QGroupBox*>(group);
    const QImage image = box->grab().toImage();
    // Down a column right of the caption, the first pixel that is not the
    // background is the frame's top line.
    const int x = box->width() - 10;
    const QColor background = image.pixelColor(x, 0);
    int line = 0;
    while (line < image.height() && image.pixelColor(x, line) == background) ++line;
    const int captionHeight = QFontMetrics(box->font()).height();
    // Zero would mean a frame at the very top, above the middle of the caption. If no frame is
    // found, line ends at the image height, which is far more than the caption's, so that case
    // fails too.
    QVERIFY2(line > 0 && line < captionHeight, qPrintable(QString::number(line)));
    // Leaves room for the frame under its first line. With chkService at 17 the line may be at 15
    // at the lowest, with edtRecieve at 16 at 14.
    QVERIFY(line + 2 <= box->findChild<QWidget*>(topmost)->geometry().top());
  }

  void theWindowHasTheProgramIcon() {
    QVERIFY(!w().windowIcon().isNull());
    // actualSize() may return less than was asked for but not more, so this fails if the icon has
    // only smaller pictures.
    QCOMPARE(w().windowIcon().actualSize(QSize(48, 48)), QSize(48, 48));
  }

  void tabMovesThroughTheControlsInTheirOrder() {
    // chkCom stands at both ends because the last Tab has to wrap round to the first control.
    // Fourteen names therefore take thirteen key presses.
    const QStringList expected{"chkCom",     "chkTcp",    "edtTCP",   "edtPort", "cbCom",
                               "cbBaud",     "cbCmd",     "btnSend",  "cbParam", "edtMachineID",
                               "edtRecieve", "mmRecieve", "btnClose", "chkCom"};
    // chkService is disabled at start-up, so Tab skips it.
    Find<QCheckBox>(w(), "chkCom")->setFocus();
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      // The inner line edit has no object name, so the search climbs to the named box around it.
      // If the focus is lost, an empty name is recorded and the comparison fails with the full
      // list.
      while (focus && focus->objectName().isEmpty())
        focus = focus->parentWidget();  // combo's line edit
      seen << (focus ? focus->objectName() : QString());
    }
    // The log has to pass Tab on to btnClose; a text edit that took the key as input would keep
    // the focus and repeat its own name here.
    QCOMPARE(seen, expected);
  }

  void startsInTheStartUpStateWithNoPlaceholderShowing() {
    QCOMPARE(Find<QLabel>(w(), "lbCmd")->text(), QStringLiteral("ADC"));
    QCOMPARE(Find<QLabel>(w(), "lbparam")->text(), QStringLiteral("0-3"));
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    QVERIFY(cbParam->isEditable() && cbParam->isEnabled());
    QCOMPARE(cbParam->currentText(), QString());
    QCOMPARE(Find<QComboBox>(w(), "cbCmd")->currentText(), QStringLiteral("ADC lekérdezés"));
    QCOMPARE(Find<QLineEdit>(w(), "edtRecieve")->text(), QString());
    QCOMPARE(Find<QPlainTextEdit>(w(), "mmRecieve")->toPlainText(), QString());
    QVERIFY(!Find<QCheckBox>(w(), "chkService")->isEnabled());
    // isHidden() asks whether the bar itself was hidden, whereas !isVisible() would also be true
    // if just its parent were not showing.
    QVERIFY(Find<QProgressBar>(w(), "pb1")->isHidden());
    QCOMPARE(Find<QLineEdit>(w(), "edtMachineID")->text(), QStringLiteral("0"));
    // These are object names. A label showing one of them would mean that its text was not filled
    // in at start-up.
    for (const char* placeholder : {"lbCmd", "lbparam", "cbParam", "edtRecieve", "mmRecieve"}) {
      for (auto* label : w().findChildren<QLabel*>()) QVERIFY(label->text() != placeholder);
    }
    // Starting the program must not open a link by itself; that is left to the link boxes.
    QVERIFY(!app->Port().Open());
  }

  void pickingEachCommandWithTheKeyboardPresentsIt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("items");
    QTest::newRow("ADC") << 0 << "ADC"
                         << "0-3" << true << true << "" << 0;
    QTest::newRow("ADR") << 1 << "ADR"
                         << "0-255" << true << true << "" << 0;
    // A command with fixed values gets a list that cannot be edited, and the expected text is its
    // first entry: 300 of eight rates here, 433,1 of 17 channels, -10 of four power levels.
    QTest::newRow("BR") << 2 << "BR"
                        << "" << true << false << "300" << 8;
    QTest::newRow("CH") << 3 << "CH"
                        << "" << true << false << "433,1" << 17;
    // For a command without a parameter the box is disabled but stays editable. A box that is not
    // editable can show only its items, and "Nincs paraméter" is not one: the count is 0.
    QTest::newRow("CR") << 4 << "CR"
                        << "" << false << true << "Nincs paraméter" << 0;
    QTest::newRow("GDN") << 5 << "GDN"
                         << "" << false << true << "Nincs paraméter" << 0;
    QTest::newRow("GP") << 6 << "GP"
                        << "" << false << true << "Nincs paraméter" << 0;
    QTest::newRow("PW") << 7 << "PW"
                        << "" << true << false << "-10" << 4;
    QTest::newRow("SDN") << 8 << "SDN"
                         << "0-4.294 mlrd." << true << true << "" << 0;
    QTest::newRow("VDD") << 9 << "VDD"
                         << "" << false << true << "Nincs paraméter" << 0;
    QTest::newRow("VER") << 10 << "VER"
                         << "" << false << true << "Nincs paraméter" << 0;
  }
  void pickingEachCommandWithTheKeyboardPresentsIt() {
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    QFETCH(bool, editable);
    QFETCH(QString, text);
    QFETCH(int, items);
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbCmd->setFocus();
    // The fresh window starts at row 0, so row presses of Down are enough and no Home is needed.
    for (int i = 0; i < row; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
    // Without a key press row 0 would test just the start-up state. Going to ADR and back makes
    // the selection change, so the ADC presentation is really set again.
    if (row == 0) {  // already selected: pick it again from the far end
      QTest::keyClick(cbCmd, Qt::Key_Down);
      QTest::keyClick(cbCmd, Qt::Key_Up);
    }
    // Compared first, so that a key press that went astray is not mistaken for a wrong
    // presentation below.
    QCOMPARE(cbCmd->currentIndex(), row);
    QCOMPARE(Find<QLabel>(w(), "lbCmd")->text(), code);
    QCOMPARE(Find<QLabel>(w(), "lbparam")->text(), hint);
    QCOMPARE(cbParam->isEnabled(), enabled);
    QCOMPARE(cbParam->isEditable(), editable);
    QCOMPARE(cbParam->currentText(), text);
    QCOMPARE(cbParam->count(), items);
  }

  void clickableControlsShowTheHandCursor() {
    for (const char* name : {"chkCom", "chkTcp", "cbCom", "cbBaud", "chkService", "cbCmd",
                             "btnSend", "cbParam", "btnClose"}) {
      QCOMPARE(w().findChild<QWidget*>(name)->cursor().shape(), Qt::PointingHandCursor);
    }
    // The text field keeps the I-beam that Qt gives a line edit, so the hand cursor must be set on
    // single controls and not on everything.
    QCOMPARE(Find<QLineEdit>(w(), "edtTCP")->cursor().shape(), Qt::IBeamCursor);
  }

  void indicatorsAreFilledSquaresWithABlackOutline() {
    for (const char* name : {"shpCom", "shpTCP", "shpService"}) {
      const QImage image = w().findChild<QWidget*>(name)->grab().toImage();
      // The squares are 17 pixels wide, with pixels numbered 0 to 16: the centre is (8, 8) and the
      // two points below are opposite corners of the outline. Red is the off state, which a fresh
      // console shows on all three.
      QCOMPARE(image.pixelColor(8, 8), QColor(255, 0, 0));
      QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 0));
      QCOMPARE(image.pixelColor(16, 16), QColor(0, 0, 0));
    }
  }

  void theFontIsTheNarrowSansSerifAtElevenPixels() {
    const QFont font = w().font();
    QVERIFY(font.family() == QStringLiteral("MS Sans Serif") ||
            font.family() == QStringLiteral("Liberation Sans"));
    // pixelSize() is -1 for a font sized in points, so this also makes sure that the size is set
    // in pixels and does not vary with the screen's resolution.
    QCOMPARE(font.pixelSize(), 11);
    // The family is really there, not silently replaced.
    QCOMPARE(QFontInfo(font).family(), font.family());
  }

  void theSendButtonHasAPictureWithADisabledForm() {
    auto* send = Find<QPushButton>(w(), "btnSend");
    const QIcon icon = send->icon();
    QVERIFY(!icon.isNull());
    // Both forms are drawn at the same size and turned into images, as QPixmap offers no
    // comparison of contents.
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage greyed = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    QVERIFY(normal != greyed);
  }
};

}  // namespace zmt

// Supplies a main() that creates the QApplication, which must exist before any widget is made, and
// then runs the slots.
QTEST_MAIN(zmt::WindowTest)
#include "window_test.moc"

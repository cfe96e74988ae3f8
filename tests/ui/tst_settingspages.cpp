// First: it sets how QtTest delivers touches.
#include "../support/recordingcommands.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parameterchanges.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "remote/modbusmap.h"
#include "ui/diveduradi.h"
#include "ui/settings/inputoutputparamwidget.h"
#include "ui/settings/networkparamwidget.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/settings/systemparamwidget.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/editbox.h"
#include "ui/toolkit/warnbox.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

constexpr int kTimeoutMs = 30000;

// A field of the record, as a table column.
struct Field
{
    // A pointer to a function that returns a reference to one int member, so a data row can read
    // and write the same field in the live record or in the edit copy.
    int &(*of)(SystemParameters &);
};

// Builds a Field from a captureless lambda, which converts to the plain function pointer; member
// may carry an index, as in trigInDelay[0] or outputInitialState[2].
#define FIELD(member)                                                                              \
    (Field {[](SystemParameters &r) -> int & {                                                     \
        return r.member;                                                                           \
    }})

// What the control shows: a box's number, 1 or 0 for a tick, a combo's position.
int shown(QWidget *control)
{
    // Tries each control type in turn, and anything that is neither an EditBox nor a CheckBox is
    // taken as a QComboBox.
    if (auto *box = qobject_cast<EditBox *>(control))
        return box->value();
    if (auto *box = qobject_cast<CheckBox *>(control))
        return box->isChecked() ? 1 : 0;
    return qobject_cast<QComboBox *>(control)->currentIndex();
}

// Sets the control as a finger would: a number typed into the box, a tap on the tick when it
// differs, an item chosen.
void enter(QWidget *control, int value)
{
    // The tick is clicked only when its state differs from the wanted one, so any non-zero value
    // means ticked. A CheckBox already in the wanted state falls through to the combo test, where
    // the cast gives null and nothing happens.
    if (auto *box = qobject_cast<EditBox *>(control))
        box->setValue(value);
    else if (auto *box = qobject_cast<CheckBox *>(control); box && box->isChecked() != bool(value))
        box->click();
    else if (auto *box = qobject_cast<QComboBox *>(control))
        box->setCurrentIndex(value);
}

// Reads one row of the sysparam table straight from PARAM.db in the working folder, without going
// through the parameter code. Returns an empty string when the file cannot be opened, the query
// fails or the row is absent.
QString storedRow(const QString &name)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("settingspages-check"));
        db.setDatabaseName(QDir::current().filePath(QStringLiteral("PARAM.db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select value from sysparam where name=?"));
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("settingspages-check"));
    return value;
}

} // namespace

// Lets Field be a QTest data column, since QFETCH and addColumn need a registered meta type.
Q_DECLARE_METATYPE(Field)

// The system, inputs/outputs and network pages of the settings dialog in the whole monitor: each
// test opens the dialog as the operator does.
class TestSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pagesFitTheDialog_data();
    void pagesFitTheDialog();
    void untouchedPagesChangeNothing();
    void controlsStoreIntoTheEditCopy_data();
    void controlsStoreIntoTheEditCopy();
    void loadingKeepsWhatTheControlsCannotShow_data();
    void loadingKeepsWhatTheControlsCannotShow();
    void detectionModeNamesTheDelays_data();
    void detectionModeNamesTheDelays();
    void outputFiveStandsForOutputsFiveToTen();
    void systemFunctionShowsWhatItUses_data();
    void systemFunctionShowsWhatItUses();
    void networkPageShowsTheServiceIsNotThereYet();
    void clearingTheCounts_data();
    void clearingTheCounts();
    void switchingTheLanguage_data();
    void switchingTheLanguage();
    void poweringOff_data();
    void poweringOff();

private:
    // The dialog as the window holds it now; null once it has been closed.
    SystemParamDialog *dialog() const { return m_fixture.window->settingsDialog(); }
    // The pages load from and store into this copy; the live record is read separately through
    // live().
    SystemParameters &edit() const { return ParameterManager::instance().editCopy(); }
    // Any name other than system or io gives the network page.
    QWidget *page(const QString &name) const
    {
        if (name == QLatin1String("system"))
            return dialog()->systemPage();
        if (name == QLatin1String("io"))
            return dialog()->inputOutputPage();
        return dialog()->networkPage();
    }
    void openDialog();
    void closeDialog();

    RecordingCommands m_commands;
    MonitorWindow m_fixture;
    // The global detectionCount as it was when the case started, put back after each test because
    // detectionModeNamesTheDelays changes it.
    int m_detectionCount = 0;
};

void TestSettingsPages::initTestCase()
{
    m_fixture.start();
    m_detectionCount = detectionCount;
}

void TestSettingsPages::cleanupTestCase()
{
    closeDialog();
    m_fixture.machine.reset();
    m_fixture.window.reset();
    m_fixture.monitor.reset();
}

// Every test starts in language 0 with an open dialog and with empty records and an empty command
// log, so the records and calls a test checks are only its own.
void TestSettingsPages::init()
{
    languageIndex = 0;
    openDialog();
    m_fixture.records.clear();
    m_commands.calls.clear();
}

void TestSettingsPages::cleanup()
{
    // Closing with a rejection keeps test edits away from the live record; the language and
    // detection count globals go back to their starting values for the next test.
    closeDialog();
    languageIndex = 0;
    detectionCount = m_detectionCount;
}

void TestSettingsPages::openDialog()
{
    // The window is asked to open the dialog only when none is shown, so a test that leaves it
    // open keeps the same one.
    if (!dialog())
        m_fixture.window->SlotSystemPara();
    QVERIFY(dialog());
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
}

// Closes the dialog without its confirm step: nothing of a test reaches the live record.
void TestSettingsPages::closeDialog()
{
    if (dialog())
        dialog()->done(QDialog::Rejected);
    // Waits until the window no longer reports a dialog, which also holds at once when none was
    // open.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
}

void TestSettingsPages::pagesFitTheDialog_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << 0;
    QTest::newRow("English") << 1;
}

// Nothing of a page is cut off, in the catalogue's longest language too.
void TestSettingsPages::pagesFitTheDialog()
{
    QFETCH(int, language);
    // The dialog is closed and reopened around the change of languageIndex, so the sizes checked
    // are those of a dialog opened in that language.
    closeDialog();
    languageIndex = language;
    openDialog();
    QTabWidget *tabs = dialog()->tabWidget();
    for (const QString &name :
         {QStringLiteral("system"), QStringLiteral("io"), QStringLiteral("network")}) {
        QWidget *shownPage = page(name);
        // A page only has its laid-out size once its tab is current and shown, hence the wait
        // before the sizes are compared.
        tabs->setCurrentWidget(shownPage);
        QTRY_VERIFY(shownPage->isVisible());
        // minimumSizeHint is what the page's layout asks for, and it must fit in both the width
        // and the height the page got; on failure the message gives both sizes.
        const QSize needed = shownPage->minimumSizeHint();
        QVERIFY2(needed.width() <= shownPage->width() && needed.height() <= shownPage->height(),
                 qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                                    .arg(name)
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(shownPage->width())
                                    .arg(shownPage->height())));
        // For the eye of whoever changes a page.
        dialog()->grab().save(QCoreApplication::applicationDirPath()
                              + QStringLiteral("/settings_%1_%2.png").arg(name).arg(language));
    }
}

// A visit to these pages leaves the confirm step nothing to ask about.
void TestSettingsPages::untouchedPagesChangeNothing()
{
    for (const QString &name :
         {QStringLiteral("system"), QStringLiteral("io"), QStringLiteral("network")}) {
        auto *shownPage = static_cast<TabParamWidget *>(page(name));
        // Storing with no control touched must leave the edit copy equal to the live record; when
        // it does not, changeText names what differs, prefixed by the page's class.
        shownPage->storeToRecord();
        const ParameterChanges changes =
                ParameterChanges::between(ParameterManager::instance().live(), edit());
        QVERIFY2(!changes.any,
                 qPrintable(shownPage->metaObject()->className() + QStringLiteral(": ")
                            + changes.changeText));
    }
}

void TestSettingsPages::controlsStoreIntoTheEditCopy_data()
{
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("control");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("stored");
    // Each row gives the page, the control's object name, the record field, the value put in the
    // edit copy before loading, the value entered and the value expected to be stored. The
    // alarm-area row enters 5000 and expects 1000. The motion-correction rows show a ticked box
    // storing 0 and an unticked one storing -1.
    QTest::newRow("product delay, tenths")
            << "system"
            << "trigInDelay0" << FIELD(trigInDelay[0]) << 5 << 85 << 85;
    QTest::newRow("second cover delay") << "system"
                                        << "coverDelay1" << FIELD(coverDelay[1]) << 0 << 12 << 12;
    QTest::newRow("alarm area beyond the box")
            << "system"
            << "alarmArea" << FIELD(alarmArea) << 100 << 5000 << 1000;
    QTest::newRow("semi-automatic ticked") << "system"
                                           << "semiAuto" << FIELD(semiAuto) << 0 << 1 << 1;
    QTest::newRow("motion correction ticked")
            << "system"
            << "motionCorrection" << FIELD(motionCorrection) << -1 << 1 << 0;
    QTest::newRow("motion correction unticked")
            << "system"
            << "motionCorrection" << FIELD(motionCorrection) << 0 << 0 << -1;
    QTest::newRow("ejector pulse") << "io"
                                   << "ejectorPulse" << FIELD(ejectorPulse) << 5 << 35 << 35;
    QTest::newRow("output 4 used for the alarm")
            << "io"
            << "output4UsedAs" << FIELD(output4UsedAs) << 0 << 3 << 3;
    QTest::newRow("alarm output breaks at rest")
            << "io"
            << "outputInitialState2" << FIELD(outputInitialState[2]) << 1 << 0 << 0;
    QTest::newRow("safety door clears the alarm")
            << "io"
            << "safetyDoorClearsAlarm" << FIELD(safetyDoorClearsAlarm) << 0 << 1 << 1;
    QTest::newRow("temperature alarm runs on unticked")
            << "io"
            << "temperatureAlarmNoStop" << FIELD(temperatureAlarmNoStop) << 1 << 0 << 0;
    QTest::newRow("turntable machine")
            << "io"
            << "detectionModeSetting" << FIELD(detectionModeSetting) << 0 << 2 << 2;
    QTest::newRow("port COM3") << "io"
                               << "ioPort" << FIELD(ioPort) << 0 << 2 << 2;
}

void TestSettingsPages::controlsStoreIntoTheEditCopy()
{
    QFETCH(QString, pageName);
    QFETCH(QString, control);
    QFETCH(Field, field);
    QFETCH(int, before);
    QFETCH(int, entered);
    QFETCH(int, stored);
    auto *shownPage = static_cast<TabParamWidget *>(page(pageName));
    QWidget *widget = shownPage->findChild<QWidget *>(control);
    QVERIFY(widget);

    // liveBefore is read first, so the check at the end can show that loading, entering and
    // storing touched only the edit copy.
    SystemParameters &live = ParameterManager::instance().live();
    const int liveBefore = field.of(live);
    // Set in the edit copy before loading, so the control starts from a known value rather than
    // from an earlier row's.
    field.of(edit()) = before;
    shownPage->loadFromRecord();
    enter(widget, entered);
    shownPage->storeToRecord();
    QCOMPARE(field.of(edit()), stored);
    // Only the confirm step reaches the live record.
    QCOMPARE(field.of(live), liveBefore);
}

void TestSettingsPages::loadingKeepsWhatTheControlsCannotShow_data()
{
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("control");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shownValue");
    // Each row puts a value in the edit copy and gives what the control shows after loading:
    // motion correction 0 shows ticked and -1 unticked, a switch stored as 2 shows ticked, and a
    // combo shows -1 for a position past its list. Every row then expects the stored value back
    // after storing.
    QTest::newRow("motion correction on")
            << "system"
            << "motionCorrection" << FIELD(motionCorrection) << 0 << 1;
    QTest::newRow("motion correction off")
            << "system"
            << "motionCorrection" << FIELD(motionCorrection) << -1 << 0;
    QTest::newRow("a switch stored as 2")
            << "system"
            << "templateAutoUpdate" << FIELD(templateAutoUpdate) << 2 << 1;
    QTest::newRow("filter size beyond the box") << "system"
                                                << "filterSize" << FIELD(filterSize) << 50 << 50;
    QTest::newRow("input timeout") << "io"
                                   << "inputTimeout" << FIELD(inputTimeout) << 60 << 60;
    QTest::newRow("side beyond the list")
            << "io"
            << "detectionSubMode" << FIELD(detectionSubMode) << 3 << -1;
    QTest::newRow("port beyond the list") << "io"
                                          << "ioPort" << FIELD(ioPort) << 12 << -1;
}

// Loading shows the stored value; storing what nobody touched leaves it as it was.
void TestSettingsPages::loadingKeepsWhatTheControlsCannotShow()
{
    QFETCH(QString, pageName);
    QFETCH(QString, control);
    QFETCH(Field, field);
    QFETCH(int, stored);
    QFETCH(int, shownValue);
    auto *shownPage = static_cast<TabParamWidget *>(page(pageName));
    QWidget *widget = shownPage->findChild<QWidget *>(control);
    QVERIFY(widget);

    field.of(edit()) = stored;
    shownPage->loadFromRecord();
    QCOMPARE(shown(widget), shownValue);
    shownPage->storeToRecord();
    QCOMPARE(field.of(edit()), stored);
}

void TestSettingsPages::detectionModeNamesTheDelays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    // The captions of the four delay boxes; empty for a hidden box.
    QTest::addColumn<QStringList>("delays");
    QTest::addColumn<QString>("firstDetection");
    QTest::addColumn<bool>("secondDetectionShown");
    // mode goes into the record's detectionMode and count into the global detectionCount. Modes 0
    // and 2 show two delay boxes whatever the count; mode 3 shows as many boxes as count, gives
    // the first detection a different caption and shows the second detection box.
    QTest::newRow("standard") << 0 << 2
                              << QStringList {QObject::tr("成品延时"), QObject::tr("模腔延时"),
                                              QString(), QString()}
                              << QObject::tr("启用成品检测") << false;
    QTest::newRow("turntable") << 2 << 4
                               << QStringList {QObject::tr("成品延时"), QObject::tr("模腔延时"),
                                               QString(), QString()}
                               << QObject::tr("启用成品检测") << false;
    QTest::newRow("custom process, three detections")
            << 3 << 3
            << QStringList {QObject::tr("一次延时"), QObject::tr("二次延时"),
                            QObject::tr("三次延时"), QString()}
            << QObject::tr("启用一次检测") << true;
    QTest::newRow("custom process, four detections")
            << 3 << 4
            << QStringList {QObject::tr("一次延时"), QObject::tr("二次延时"),
                            QObject::tr("三次延时"), QObject::tr("四次延时")}
            << QObject::tr("启用一次检测") << true;
}

void TestSettingsPages::detectionModeNamesTheDelays()
{
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(QStringList, delays);
    QFETCH(QString, firstDetection);
    QFETCH(bool, secondDetectionShown);
    SystemParamWidget *systemPage = dialog()->systemPage();
    edit().detectionMode = mode;
    detectionCount = count;
    systemPage->loadFromRecord();

    QStringList shownDelays;
    // Checks the four boxes trigInDelay0 to trigInDelay3. Each caption is the box's direct QLabel
    // child, and isVisibleTo the page gives the answer even while that page's tab is not current.
    for (int k = 0; k < 4; ++k) {
        auto *box = systemPage->findChild<EditBox *>(QStringLiteral("trigInDelay%1").arg(k));
        QVERIFY(box);
        auto *caption = box->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        shownDelays << (box->isVisibleTo(systemPage) ? caption->text() : QString());
    }
    QCOMPARE(shownDelays, delays);
    auto *first = systemPage->findChild<CheckBox *>(QStringLiteral("productDetectionEnabled"));
    QCOMPARE(first->text(), firstDetection);
    QCOMPARE(systemPage->findChild<CheckBox *>(QStringLiteral("secondDetectionEnabled"))
                     ->isVisibleTo(systemPage),
             secondDetectionShown);
}

// One initial state on the page stands for outputs 5 to 10.
void TestSettingsPages::outputFiveStandsForOutputsFiveToTen()
{
    InputOutputParamWidget *ioPage = dialog()->inputOutputPage();
    // All ten states start at 1, so only those the one control writes turn to 0.
    edit().outputInitialState.fill(1);
    ioPage->loadFromRecord();
    // The control named outputInitialState4 is index 4, that is output 5; setting it to 0 must
    // store 0 at indices 4 to 9 and leave 0 to 3 at 1.
    enter(ioPage->findChild<QComboBox *>(QStringLiteral("outputInitialState4")), 0);
    ioPage->storeToRecord();
    QCOMPARE(edit().outputInitialState, (std::array<int, kOutputs> {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
}

void TestSettingsPages::systemFunctionShowsWhatItUses_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("sideShown");
    QTest::addColumn<bool>("customButtonsShown");
    // When loaded is true, the function is placed in the record before loading. When it is false,
    // 0 is loaded and the function is then picked on the combo, so both paths are checked. The
    // side combo shows for functions 1 and 2, and the two custom buttons only for 3.
    QTest::newRow("standard, as loaded") << 0 << true << false << false;
    QTest::newRow("two-colour machine chosen") << 1 << false << true << false;
    QTest::newRow("turntable, as loaded") << 2 << true << true << false;
    QTest::newRow("multiple detections chosen") << 3 << false << false << true;
}

void TestSettingsPages::systemFunctionShowsWhatItUses()
{
    QFETCH(int, function);
    QFETCH(bool, loaded);
    QFETCH(bool, sideShown);
    QFETCH(bool, customButtonsShown);
    InputOutputParamWidget *ioPage = dialog()->inputOutputPage();
    edit().detectionModeSetting = loaded ? function : 0;
    ioPage->loadFromRecord();
    if (!loaded)
        enter(ioPage->findChild<QComboBox *>(QStringLiteral("detectionModeSetting")), function);

    QCOMPARE(
            ioPage->findChild<QComboBox *>(QStringLiteral("detectionSubMode"))->isVisibleTo(ioPage),
            sideShown);
    for (const char *name : {"pCButtonCustomDetect", "pCButtonCustomIOName"}) {
        auto *button = ioPage->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button);
        QCOMPARE(button->isVisibleTo(ioPage), customButtonsShown);
        // The buttons must be enabled in every row, whether shown or hidden.
        QVERIFY(button->isEnabled());
    }
}

void TestSettingsPages::networkPageShowsTheServiceIsNotThereYet()
{
    NetworkParamWidget *network = dialog()->networkPage();
    dialog()->tabWidget()->setCurrentWidget(network);
    // Two services are listed, and picking a row switches the service stack to the same index,
    // checked both ways.
    QListWidget *services = network->serviceList();
    QCOMPARE(services->count(), 2);
    services->setCurrentRow(1);
    QCOMPARE(network->serviceStack()->currentIndex(), 1);
    services->setCurrentRow(0);
    QCOMPARE(network->serviceStack()->currentIndex(), 0);

    // The IOT notice and its settings are both shown, with exactly three check boxes, all
    // disabled.
    auto *notice = network->findChild<QLabel *>(QStringLiteral("iotNotice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QObject::tr("此版本尚未提供IOT服务"));
    QWidget *settings = network->findChild<QWidget *>(QStringLiteral("iotSettings"));
    QVERIFY(settings && settings->isVisible());
    const QList<CheckBox *> boxes = settings->findChildren<CheckBox *>();
    QCOMPARE(boxes.size(), 3);
    for (CheckBox *box : boxes)
        QVERIFY(!box->isEnabled());
}

void TestSettingsPages::clearingTheCounts_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("confirmed") << true << true;
    QTest::newRow("confirmed, the file cannot be written") << true << false;
    QTest::newRow("cancelled") << false << true;
}

void TestSettingsPages::clearingTheCounts()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, fileWritable);
    // Counts the running machine cannot reach in this test, so that a cycle counted meanwhile
    // does not look like a clear.
    constexpr int kCounted = 0x30000;
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles[0] = kCounted;
    counters.totalCycles = kCounted;
    ModbusMap &modbus = m_fixture.monitor->modbus();
    // Pushes the new counts into the Modbus map, then reads them back over its server's port.
    modbus.updateModbusCounters(cameraCount);
    const quint16 port = modbus.server().serverPort();
    // kCounted shifted right by 16 is 3, the value the counters register must give before the
    // clear; after a clear it must give 0.
    QCOMPARE(readRegister(port, ModbusMap::CountersRegister), kCounted >> 16);
    // A folder in the file's place: the counts cannot be replaced.
    const QString countFile = CycleCounters::fileName();
    if (!fileWritable)
        QVERIFY(QFile::remove(countFile) && QDir().mkdir(countFile));
    // On every exit from the test, including a failed check, the folder is removed and the counts
    // written again, so the file is back for later tests.
    const auto restoreFile = qScopeGuard([&] {
        if (!fileWritable && QDir().rmdir(countFile))
            counters.CountWrite();
    });

    Operator hand;
    // One answer is queued, yes or no, for the single clear question; the check below also proves
    // that no other question was asked.
    hand.willAnswer({Operator::confirm(confirmed)});
    Finger::tap(
            dialog()->systemPage()->findChild<QPushButton *>(QStringLiteral("pCButtonClearCount")));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(hand.questions, QStringList {QObject::tr("确定要清零计数吗？")});

    // Cancelled: the counts stay at kCounted or above, and no clear is recorded.
    if (!confirmed) {
        QVERIFY(counters.totalCycles >= kCounted);
        QVERIFY(!m_fixture.records.contains(text(Msg::CountCleared)));
        return;
    }
    // At most the one cycle the machine may have finished since.
    QVERIFY2(counters.totalCycles <= 1 && counters.cycles[0] <= 1,
             qPrintable(QString::number(counters.totalCycles)));
    QCOMPARE(readRegister(port, ModbusMap::CountersRegister), 0);
    QCOMPARE(m_fixture.records.count(text(Msg::CountCleared)), 1);
    // The dialog stays open after a clear.
    QVERIFY(dialog());

    // Only a clear that did not reach the file is told as a warning.
    Warnbox *warning = nullptr;
    // Looks through every top-level widget for a visible Warnbox and keeps the last one found.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<Warnbox *>(widget);
        if (box && box->isVisible())
            warning = box;
    }
    QCOMPARE(warning != nullptr, !fileWritable);
    if (warning) {
        QVERIFY(warning->message().contains(QObject::tr("没有保存成功")));
        // Closed here, so it does not remain on screen into the next test.
        warning->close();
    }
}

void TestSettingsPages::switchingTheLanguage_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed: saved, then the restart") << true;
    QTest::newRow("cancelled: nothing happens") << false;
}

void TestSettingsPages::switchingTheLanguage()
{
    QFETCH(bool, confirmed);
    auto *combo = dialog()->systemPage()->findChild<QComboBox *>(QStringLiteral("languageCombo"));
    QVERIFY(combo);
    // Language 0 as set by init, and one combo entry per language.
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->count(), kLanguageCount);

    Operator hand;
    hand.willAnswer({Operator::confirm(confirmed)});
    // Changing the index asks one question, in the text of language 0, before anything is saved.
    combo->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(hand.questions, QStringList {text(Msg::SwitchLanguageQuestion, 0)});

    if (!confirmed) {
        // Cancelling puts the combo back to 0 and leaves the language, the dialog, the records and
        // the commands untouched.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(languageIndex, 0);
        QVERIFY(dialog());
        QVERIFY(m_fixture.records.isEmpty());
        QVERIFY(m_commands.calls.isEmpty());
        return;
    }
    // Confirming saves and then sends the restart command; by then the dialog is gone and
    // languageIndex is 1.
    QTRY_VERIFY_WITH_TIMEOUT(m_commands.calls.contains(QStringLiteral("restart")), kTimeoutMs);
    QVERIFY(!dialog());
    QCOMPARE(languageIndex, 1);
    // Recorded in the language the operator was reading.
    QVERIFY(m_fixture.records.contains(text(Msg::SwitchLanguageRecord, 0)));
    // Position 13 of "system2" carries the language into the next start.
    const QStringList system2 = storedRow(QStringLiteral("system2")).split(QLatin1Char(' '));
    // The size is checked first, so a short row fails with its contents shown rather than on an
    // index out of range.
    QVERIFY2(system2.size() > 12, qPrintable(system2.join(QLatin1Char(' '))));
    QCOMPARE(system2.at(12), QStringLiteral("1"));
}

void TestSettingsPages::poweringOff_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("notCommand");
    QTest::newRow("then restart") << true << "restart"
                                  << "powerOff";
    QTest::newRow("then power off") << false << "powerOff"
                                    << "restart";
}

void TestSettingsPages::poweringOff()
{
    QFETCH(bool, restart);
    QFETCH(QString, command);
    QFETCH(QString, notCommand);
    Operator hand;
    // Two answers: yes to powering off, then yes or no to restarting; the second decides which
    // command is sent.
    hand.willAnswer({Operator::confirm(true), Operator::confirm(restart)});
    Finger::tap(
            dialog()->systemPage()->findChild<QPushButton *>(QStringLiteral("pCButtonPowerOff")));
    QTRY_VERIFY_WITH_TIMEOUT(m_commands.calls.contains(command), kTimeoutMs);
    // Only one of restart and powerOff may be sent.
    QVERIFY(!m_commands.calls.contains(notCommand));
    QCOMPARE(hand.questions,
             (QStringList {text(Msg::ConfirmPowerOff), text(Msg::RestartSystemQuestion)}));
    QVERIFY(!dialog());
    QVERIFY(m_fixture.records.contains(text(Msg::PowerOffManually)));
}

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"

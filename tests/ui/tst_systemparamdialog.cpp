// First: it sets how QtTest delivers touches.
#include "../support/recordingcommands.h"
#include "app/mapplication.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/systemcommands.h"
#include "cycle/detectioncycle.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parametermanager.h"
#include "ui/diveduradi.h"
#include "ui/main_menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/settings/systemparamwidget.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/editbox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>

namespace {

// Upper bound for each QTRY wait below; the macros poll until the condition holds, so a passing
// run waits only as long as the dialog needs to close.
constexpr int kTimeoutMs = 30000;

// The fields the table's rows change, one page each.
enum Field { MouldDelay, Camera1Exposure, EjectorPulse, Amplify };

// Reads the one SystemParameters member a data row changes, so a single test body can check both
// the monitor's live record and a freshly loaded one. Mould delay is trigInDelay[1] and camera 1's
// exposure is exposeTime[0]; Amplify, like any value not listed, falls to the default branch and
// reads amplify.
int fieldValue(const SystemParameters &p, int field)
{
    switch (field) {
    case MouldDelay:
        return p.trigInDelay[1];
    case Camera1Exposure:
        return p.exposeTime[0];
    case EjectorPulse:
        return p.ejectorPulse;
    default:
        return p.amplify;
    }
}

// What "PARAM.db" holds now.
SystemParameters stored()
{
    // Loads into a new record rather than reading the monitor's copy, so a comparison shows what
    // was written to the database and not only what was applied.
    SystemParameters record;
    ParameterManager::instance().loadSystemParameters(record);
    return record;
}

} // namespace

// The settings dialog in the whole monitor: what a confirmed change stores, records and
// applies, what a declined or refused one leaves, and the language switch.
class TestSystemParamDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aChangeOnEachPageIsStoredAndRecorded_data();
    void aChangeOnEachPageIsStoredAndRecorded();
    void declinedChangesLeaveEverything();
    void confirmingWithoutChangesAsksNothing();
    void refusedSettingsAreNotStored_data();
    void refusedSettingsAreNotStored();
    void restartNoticeFollowsTheTemplateLimit();
    void switchingToEnglishTakesEffectAfterTheRestart();

private:
    // The window's current settings dialog; the tests take a null result as the sign that the
    // dialog has closed.
    SystemParamDialog *dialog() const { return m_fixture.window->settingsDialog(); }
    void openSettings();
    // Presses "确定" and answers the save question, if one comes, with answer.
    void confirm(bool answer);
    EditBox *numberBox(int page, const QString &label) const;
    CheckBox *checkBox(int page, const QString &text) const;

    // The whole monitor under test, started once in initTestCase; its records and warnings lists
    // are what the tests check for logging and refusals.
    MonitorWindow m_fixture;
    // Answers the boxes the dialog raises from the answers queued with willAnswer, and logs every
    // box in boxesSeen and every question's text in questions.
    Operator m_operator;
    // Collects the host commands the monitor issues by name in calls; the language test waits for
    // "restart" there.
    RecordingCommands m_host;
};

void TestSystemParamDialog::initTestCase()
{
    // Started once for all slots, so the window and parameter database carry over between tests;
    // this is why each changing test puts its values back.
    m_fixture.start();
}

void TestSystemParamDialog::init()
{
    // An answer no box asked for is not kept for the next test.
    m_operator.willAnswer({});
    // Every test compares these lists from empty, so nothing logged by an earlier test may count.
    m_fixture.records.clear();
    m_operator.boxesSeen.clear();
    m_operator.questions.clear();
    m_host.calls.clear();
}

void TestSystemParamDialog::cleanup()
{
    // A test that stopped halfway can leave the dialog open; it is confirmed and any save question
    // declined, so the next test opens a fresh dialog and the unsaved edits are dropped.
    if (dialog()) {
        m_operator.willAnswer({Operator::confirm(false)});
        Finger::tap(dialog()->confirmButton());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    }
    // Otherwise a warning left by this test would show up in the next test's warnings().
    m_fixture.closeWarnings();
}

void TestSystemParamDialog::openSettings()
{
    // Opened through the main menu button as an operator would, so the whole path from the menu to
    // the dialog is exercised.
    Finger::tap(
            m_fixture.window->monitorView()->mainMenu()->button(Main_MenuBtnWidget::SystemPara));
    // Waits for the dialog to be both created and shown, as the creation may come first.
    QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), kTimeoutMs);
    // Start, stop and the manual triggers wait while the settings are open.
    QVERIFY(m_fixture.monitor->cycle().settingsOpen());
}

void TestSystemParamDialog::confirm(bool answer)
{
    // Queued before the tap so the answer is already waiting when the save question opens during
    // the tap's handling.
    m_operator.willAnswer({Operator::confirm(answer)});
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
}

// Searches the EditBox children of the page at index page and returns the first one with a QLabel
// child whose text equals label exactly; null when none matches, which is why callers check the
// result with QVERIFY.
EditBox *TestSystemParamDialog::numberBox(int page, const QString &label) const
{
    for (EditBox *box : dialog()->pages().at(page)->findChildren<EditBox *>()) {
        for (QLabel *caption : box->findChildren<QLabel *>()) {
            if (caption->text() == label)
                return box;
        }
    }
    return nullptr;
}

CheckBox *TestSystemParamDialog::checkBox(int page, const QString &text) const
{
    // Matches on the box's own text rather than a separate caption; first match wins, null when
    // none.
    for (CheckBox *box : dialog()->pages().at(page)->findChildren<CheckBox *>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

void TestSystemParamDialog::aChangeOnEachPageIsStoredAndRecorded_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("fragment"); // %1 old, %2 new

    // Each fragment fills the message's first argument with the setting's name and leaves "%1" and
    // "%2" in the text, which the test later fills with fragment.arg(old).arg(changed).
    QTest::newRow("system: mould delay")
            << 0 << ::text(Msg::MouldDelay) << int(MouldDelay) << 5
            << ::text(Msg::DetectionDelayChanged)
                       .arg(::text(Msg::Mould), QStringLiteral("%1"), QStringLiteral("%2"));
    // The message names camera "1" while the field read is exposeTime[0], the first entry of the
    // array.
    QTest::newRow("camera: exposure")
            << 1 << ::text(Msg::Exposure) << int(Camera1Exposure) << 3
            << ::text(Msg::CameraExposureChanged)
                       .arg(QStringLiteral("1"), QStringLiteral("%1"), QStringLiteral("%2"));
    QTest::newRow("inputs and outputs: ejector pulse")
            << 2 << ::text(Msg::EjectorPulse) << int(EjectorPulse) << 2
            << ::text(Msg::SettingChangedFromTo)
                       .arg(::text(Msg::EjectorPulse), QStringLiteral("%1"), QStringLiteral("%2"));
    QTest::newRow("advanced: amplify")
            << 4 << ::text(Msg::Amplify) << int(Amplify) << 1
            << ::text(Msg::SettingChangedFromTo)
                       .arg(::text(Msg::Amplify), QStringLiteral("%1"), QStringLiteral("%2"));
}

void TestSystemParamDialog::aChangeOnEachPageIsStoredAndRecorded()
{
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(int, field);
    QFETCH(int, step);
    QFETCH(QString, fragment);

    openSettings();
    EditBox *box = numberBox(page, label);
    QVERIFY2(box, qPrintable(label));
    // The box must open showing the live value; this also gives old for the record check.
    const int old = fieldValue(m_fixture.monitor->parameters(), field);
    QCOMPARE(box->value(), old);
    // Steps up unless that passes the box's maximum, then steps down instead; for example old 98,
    // step 5 and maximum 100 give 93.
    const int changed = old + step <= box->maximum() ? old + step : old - step;
    box->setValue(changed);
    confirm(true);

    // Closing the dialog must release the hold on start, stop and the manual triggers.
    QVERIFY(!m_fixture.monitor->cycle().settingsOpen());
    // Exactly one question, the save question, and no other box text.
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::SaveSystemParametersQuestion)});
    QCOMPARE(fieldValue(m_fixture.monitor->parameters(), field), changed);
    QCOMPARE(fieldValue(stored(), field), changed);
    // One record: the prefix message followed by the fragment with the old and new values, for
    // example 2 and 3 when amplify goes from 2 to 3.
    QCOMPARE(m_fixture.records,
             QStringList {::text(Msg::ModifiedSystemParameters) + fragment.arg(old).arg(changed)});

    // And back, so that every row starts from the monitor's own settings.
    openSettings();
    // The row restores old through the dialog too, so the next row starts from the monitor's own
    // values.
    numberBox(page, label)->setValue(old);
    confirm(true);
    QCOMPARE(fieldValue(stored(), field), old);
}

void TestSystemParamDialog::declinedChangesLeaveEverything()
{
    // Snapshot of the whole parameter file, empty if it cannot be read, to prove later that
    // declining writes nothing.
    const QByteArray before = [] {
        QFile file(ParameterManager::parameterFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const int amplify = m_fixture.monitor->parameters().amplify;
    openSettings();
    EditBox *box = numberBox(4, ::text(Msg::Amplify));
    QVERIFY(box);
    // Toggling between 0 and 1 always yields a value different from the current one: 0 becomes 1
    // and anything else becomes 0.
    box->setValue(amplify == 0 ? 1 : 0);
    confirm(false);

    // The save question was asked once and answered no.
    QCOMPARE(m_operator.questions.size(), 1);
    QVERIFY(m_fixture.records.isEmpty());
    QCOMPARE(m_fixture.monitor->parameters().amplify, amplify);
    QFile file(ParameterManager::parameterFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must be byte-for-byte what it was before the dialog opened.
    QCOMPARE(file.readAll(), before);
    // The next opening starts from the live record again.
    openSettings();
    QCOMPARE(numberBox(4, ::text(Msg::Amplify))->value(), amplify);
}

void TestSystemParamDialog::confirmingWithoutChangesAsksNothing()
{
    // The file's modification time before opening; an unchanged time shows the confirm wrote
    // nothing.
    const QDateTime written = QFileInfo(ParameterManager::parameterFile()).lastModified();
    openSettings();
    // No answer is queued, so any box that appeared would be logged in boxesSeen and fail the next
    // check.
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    QVERIFY(m_operator.boxesSeen.isEmpty());
    QVERIFY(m_fixture.records.isEmpty());
    QCOMPARE(QFileInfo(ParameterManager::parameterFile()).lastModified(), written);
    QVERIFY(m_fixture.warnings().isEmpty());
}

void TestSystemParamDialog::refusedSettingsAreNotStored_data()
{
    QTest::addColumn<QString>("warning");

    QTest::newRow("no detection algorithm") << ::text(Msg::NoDetectionAlgorithm);
    QTest::newRow("product delay longer than mould delay") << ::text(Msg::ProductDelayTooLong);
}

void TestSystemParamDialog::refusedSettingsAreNotStored()
{
    QFETCH(QString, warning);
    // A full copy of the live record before the dialog, compared against after the refusal.
    const SystemParameters before = m_fixture.monitor->parameters();
    openSettings();
    // Something else changed too: a refusal stores none of it.
    EditBox *amplify = numberBox(4, ::text(Msg::Amplify));
    amplify->setValue(before.amplify == 0 ? 1 : 0);
    // Only the product-delay row needs product detection enabled; it sets the product delay 10
    // above the mould delay, trigInDelay[1], to provoke the refusal.
    if (warning == ::text(Msg::ProductDelayTooLong)) {
        QVERIFY(before.productDetectionEnabled);
        numberBox(0, ::text(Msg::ProductDelay))->setValue(before.trigInDelay[1] + 10);
    } else {
        // The other row unchecks every listed algorithm box on page 1, Temperature included,
        // leaving no detection algorithm enabled.
        for (Msg::Entry algorithm :
             {Msg::EnableDefectAlgorithm, Msg::EnableSpotAlgorithm, Msg::EnableBlackArea,
              Msg::EnableWhiteArea, Msg::EnableSimilarity, Msg::EnableWhiteNumber,
              Msg::Temperature}) {
            CheckBox *box = checkBox(1, ::text(algorithm));
            QVERIFY2(box, qPrintable(::text(algorithm)));
            box->setChecked(false);
        }
    }
    // Tapped with no answer queued: a refusal shows as a warning and must not ask the save
    // question.
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);

    QCOMPARE(m_fixture.warnings(), QStringList {warning});
    QVERIFY(m_operator.questions.isEmpty());
    QVERIFY(m_fixture.records.isEmpty());
    QCOMPARE(m_fixture.monitor->parameters().amplify, before.amplify);
    QCOMPARE(stored().amplify, before.amplify);
    // The whole trigInDelay array is compared, so the edited product delay was not stored either.
    QCOMPARE(stored().trigInDelay, before.trigInDelay);
}

void TestSystemParamDialog::restartNoticeFollowsTheTemplateLimit()
{
    const int limit = m_fixture.monitor->parameters().maxTemplates;
    openSettings();
    EditBox *box = numberBox(4, ::text(Msg::TemplateNumber));
    QVERIFY(box);
    // Picks a different limit: one below when above 1, otherwise one above; for example 10 gives 9
    // and 1 gives 2.
    box->setValue(limit > 1 ? limit - 1 : limit + 1);
    confirm(true);
    // A changed template limit takes effect only after a restart, so confirming shows exactly this
    // notice.
    QCOMPARE(m_fixture.warnings(), QStringList {::text(Msg::RestartForTemplateLimits)});
    // The notice is closed before reopening, so the restore below starts without it.
    m_fixture.closeWarnings();

    openSettings();
    numberBox(4, ::text(Msg::TemplateNumber))->setValue(limit);
    confirm(true);
    QCOMPARE(stored().maxTemplates, limit);
}

void TestSystemParamDialog::switchingToEnglishTakesEffectAfterTheRestart()
{
    openSettings();
    QComboBox *language = nullptr;
    for (QComboBox *combo : dialog()->systemPage()->findChildren<QComboBox *>()) {
        // The language box is recognised by its four entries with "English" at index 1, not by a
        // name.
        if (combo->count() == 4 && combo->itemText(1) == QLatin1String("English"))
            language = combo;
    }
    QVERIFY(language);
    // Queued before the index change, because the change itself asks and then closes the dialog.
    m_operator.willAnswer({Operator::confirm(true)});
    language->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    // The switch ends in a restart request to the host, which may arrive after the dialog has
    // gone.
    QTRY_VERIFY_WITH_TIMEOUT(m_host.calls.contains(QStringLiteral("restart")), kTimeoutMs);
    QCOMPARE(m_fixture.records.first(), ::text(Msg::SwitchLanguageRecord, 0));
    // The global languageIndex already holds the new choice before the restart.
    QCOMPARE(languageIndex, 1);

    // The restart: the program starts again on what it stored, the window built anew.
    languageIndex = 0;
    // Resetting the global and reloading from the database shows that the stored record, not the
    // old global, brings back English.
    ParameterManager::instance().loadSystemParameters(ParameterManager::instance().live());
    QCOMPARE(languageIndex, 1);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(MM_TRANSLATION)));
    // The translator is installed before the window is built anew, so the widgets take their texts
    // in English at construction.
    QCoreApplication::installTranslator(&english);
    m_fixture.window.reset();
    m_fixture.window = std::make_unique<DiVeDuradi>(*m_fixture.monitor);
    Main_MenuBtnWidget *menu = m_fixture.window->monitorView()->mainMenu();
    // A catalogue text and a translated one.
    QCOMPARE(menu->button(Main_MenuBtnWidget::SystemPara)->text(), QStringLiteral("System Param"));
    QCOMPARE(menu->button(Main_MenuBtnWidget::Statistics)->toolTip(),
             QStringLiteral("Available later"));
    QCoreApplication::removeTranslator(&english);
}

int main(int argc, char *argv[])
{
    // The application object must exist before qExec, which runs the private slots in order with
    // init and cleanup around each.
    MApplication application(argc, argv);
    TestSystemParamDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemparamdialog.moc"

// First: it sets how QtTest delivers touches.
#include "../support/recordingcommands.h"
#include "app/mapplication.h"
#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "camera/replay/replaycamera.h"
#include "cycle/cameracore.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parameterchanges.h"
#include "params/parametermanager.h"
#include "ui/camerawgtbox.h"
#include "ui/diveduradi.h"
#include "ui/monitorview.h"
#include "ui/settings/cameraparamwidget.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/settings/widgetchangecamera.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/editbox.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// Upper bound for every polling check in the file: cameras, dialogs and warnings answer
// asynchronously, so each QTRY check retries for up to 30 seconds instead of failing on the first
// look.
constexpr int kTimeoutMs = 30000;
// The setting flags combined with bitwise OR, so that cleanup can restore every setting of a
// camera with a single applyCameraSettings call per position.
constexpr int kAllSettings = CameraSetting::Exposure | CameraSetting::Gain
        | CameraSetting::Sharpness | CameraSetting::Contrast | CameraSetting::Gamma
        | CameraSetting::Mirror | CameraSetting::WideDynamicRange | CameraSetting::FrameRate;

// What a number box of the page sets on the camera, and where the record keeps it.
enum Setting { Exposure, Gain, Sharpness, Contrast, Gamma };

// Maps a Setting index to the same field of the settings a replay camera reports. The array order
// must stay that of the Setting enum, so Gain, which is 1, picks s.gain.
int cameraValue(const ReplayCamera::Settings &s, int setting)
{
    const int values[] = {s.exposure, s.gain, s.sharpness, s.contrast, s.gamma};
    return values[setting];
}

// The same mapping into the record: the Setting index picks the per-camera array, and the camera
// position picks the element. For example, Exposure with camera 1 reads p.exposeTime[1]. Keep the
// array order equal to the enum.
int recordValue(const SystemParameters &p, int setting, int camera)
{
    const SystemParameters::CameraArray *fields[] = {&p.exposeTime, &p.adjustPlus, &p.sharp,
                                                     &p.contrast, &p.gamma};
    return (*fields[setting])[size_t(camera)];
}

// The number boxes a page shows, by label.
QStringList shownBoxes(QWidget *page)
{
    // Labels come in findChildren order, and the thermal test compares them with an ordered list.
    // The label of a box is the text of its QLabel child.
    QStringList labels;
    for (EditBox *box : page->findChildren<EditBox *>()) {
        // isVisibleTo(page) is used rather than isVisible, so the check also works for a page that
        // was never shown, such as the KindPage built off screen.
        if (box->isVisibleTo(page))
            labels << box->findChild<QLabel *>()->text();
    }
    return labels;
}

// The serial binding as "SN.db" holds it.
QStringList storedSerials()
{
    // There is one entry per position, kSerialPositions in all. A position with no row, or a query
    // that fails, adds an empty string, so the list length stays fixed and the indexes match the
    // positions.
    QStringList serials;
    {
        // A named connection keeps this read apart from the application's default connection. The
        // inner block destroys the QSqlDatabase and QSqlQuery objects before removeDatabase,
        // because Qt expects no object to still use a connection when it is removed.
        QSqlDatabase database =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snCheck"));
        database.setDatabaseName(ParameterManager::serialFile());
        if (database.open()) {
            QSqlQuery query(database);
            for (int position = 0; position < kSerialPositions; ++position) {
                // Each pass binds the name "serialNB" followed by the position, so position 0
                // reads the row named "serialNB0".
                query.prepare(QStringLiteral("select value from sysparam where name=?"));
                query.addBindValue(QStringLiteral("serialNB%1").arg(position));
                serials << (query.exec() && query.next() ? query.value(0).toString() : QString());
            }
        }
    }
    // The connection is added and removed on every call, so a test can call storedSerials before
    // and after an action with the same connection name.
    QSqlDatabase::removeDatabase(QStringLiteral("snCheck"));
    return serials;
}

// The page as it looks for a camera of the given kind.
class KindPage : public CameraParamWidget
{
public:
    // Builds the real page over the given record, passing 0 as the last constructor argument. It
    // reports the fixed kind as the camera type, so a test can see the layout of each kind without
    // a camera of that kind attached.
    KindPage(MouldMonitor &monitor, SystemParameters &edit, int kind)
        : CameraParamWidget(monitor, edit, 0), m_kind(kind)
    { }

protected:
    // Ignores the position and returns the kind given at construction.
    int cameraType(int) const override { return m_kind; }

private:
    int m_kind;
};

} // namespace

// The camera page in the whole monitor over two replay cameras: what its boxes send to the
// cameras and when, what a declined dialog puts back, the camera switch and the camera order.
class TestCameraParamWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void numberBoxesPreviewOnTheirCamera_data();
    void numberBoxesPreviewOnTheirCamera();
    void decliningPutsTheOldExposureBack();
    void openingSendsNothingToTheCameras();
    void switchingShowsTheNextCameraAndItsSettings();
    void thermalCamerasShowTheirOwnBoxes_data();
    void thermalCamerasShowTheirOwnBoxes();
    void simpleDisplayKeepsOnlyTheNumberBoxes();
    void fastAngleCorrectionIsChosenUnderAngleCorrection();
    void allParametersFollowTheFirstTunedAlgorithm_data();
    void allParametersFollowTheFirstTunedAlgorithm();
    void aPositionChosenTwiceSavesNothing();
    void aNewOrderIsStoredAndTheRestartOffered_data();
    void aNewOrderIsStoredAndTheRestartOffered();

private:
    // Null while no settings dialog is open; cleanup and several tests poll for that.
    SystemParamDialog *dialog() const { return m_fixture.window->settingsDialog(); }
    CameraParamWidget *page() const { return dialog()->cameraPage(); }
    // Null if the core's device is not a ReplayCamera. initTestCase checks that both positions
    // have one.
    ReplayCamera *camera(int position) const;
    void openSettings();
    // Presses "相机切换" until the page shows position.
    void showCamera(int position);
    // Returns the visible box with exactly this label, or null if there is none.
    EditBox *numberBox(const QString &label) const;
    QPushButton *button(const char *name) const;
    void openCameraOrder();
    WidgetChangeCamera *cameraOrder() const { return page()->findChild<WidgetChangeCamera *>(); }
    CheckBox *switchLabelled(const QString &label) const;

    // The running monitor with its window, records and warnings, started once in initTestCase and
    // shared by all tests.
    MonitorWindow m_fixture;
    // Gives scripted yes or no answers to the questions the application asks, and keeps the
    // questions it was asked.
    Operator m_operator;
    // Keeps the host commands the application issues, such as "restart" or "powerOff", which the
    // order test expects.
    RecordingCommands m_host;
};

void TestCameraParamWidget::initTestCase()
{
    // The tests need exactly two cores, each backed by a replay camera, because showCamera and the
    // loops over positions assume two.
    m_fixture.start();
    QCOMPARE(m_fixture.monitor->cores().size(), 2);
    QVERIFY(camera(0) && camera(1));
}

void TestCameraParamWidget::init()
{
    // Resets everything each test compares afterwards, so a test sees only the records, questions
    // and host calls it caused.
    m_fixture.records.clear();
    m_operator.boxesSeen.clear();
    m_operator.questions.clear();
    m_host.calls.clear();
}

void TestCameraParamWidget::cleanup()
{
    // Warnings a test leaves open are closed before the dialog is dismissed.
    m_fixture.closeWarnings();
    if (dialog()) {
        // An open dialog is closed by confirming and answering no to the save question. As
        // decliningPutsTheOldExposureBack shows, that drops the edits.
        m_operator.willAnswer({Operator::confirm(false)});
        Finger::tap(dialog()->confirmButton());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    }
    // Clears any scripted answers left unused, so they cannot answer a question in the next test.
    m_operator.willAnswer({});
    // Every test starts with the cameras as the live record sets them.
    const SystemParameters &live = m_fixture.monitor->parameters();
    // Sends every setting of the live record to both cameras, undoing direct set calls such as
    // those in openingSendsNothingToTheCameras.
    for (int position = 0; position < 2; ++position)
        m_fixture.monitor->applyCameraSettings(position, kAllSettings, live);
}

ReplayCamera *TestCameraParamWidget::camera(int position) const
{
    return qobject_cast<ReplayCamera *>(
            m_fixture.monitor->cores().at(position)->channel()->device());
}

void TestCameraParamWidget::openSettings()
{
    // Opens the dialog through the window's own slot, waits until it is visible, and then makes
    // the camera page the current tab.
    m_fixture.window->SlotSystemPara();
    QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), kTimeoutMs);
    dialog()->tabWidget()->setCurrentWidget(page());
}

void TestCameraParamWidget::showCamera(int position)
{
    // At most two presses. With two cameras the switch goes 0, 1, 0, so two presses reach either
    // position, and the QCOMPARE fails if it was not reached.
    for (int press = 0; press < 2 && page()->camera() != position; ++press)
        Finger::tap(button("pCButtonCamera"));
    QCOMPARE(page()->camera(), position);
}

EditBox *TestCameraParamWidget::numberBox(const QString &label) const
{
    // Only boxes visible to the page count, so a box that is hidden for the current kind or
    // display mode is never returned.
    for (EditBox *box : page()->findChildren<EditBox *>()) {
        if (box->isVisibleTo(page()) && box->findChild<QLabel *>()->text() == label)
            return box;
    }
    return nullptr;
}

QPushButton *TestCameraParamWidget::button(const char *name) const
{
    // Found by object name; null if the page has no button of that name.
    return page()->findChild<QPushButton *>(QLatin1String(name));
}

void TestCameraParamWidget::openCameraOrder()
{
    // Taps the order button and waits until the WidgetChangeCamera child exists and is visible.
    Finger::tap(button("pCButtonCameraOrder"));
    QTRY_VERIFY_WITH_TIMEOUT(cameraOrder() && cameraOrder()->isVisible(), kTimeoutMs);
}

void TestCameraParamWidget::numberBoxesPreviewOnTheirCamera_data()
{
    // Each row gives the label of a number box and the Setting index used to read both the camera
    // and the record.
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("setting");

    QTest::newRow("exposure") << ::text(Msg::Exposure) << int(Exposure);
    QTest::newRow("gain") << ::text(Msg::Gain) << int(Gain);
    QTest::newRow("clarity") << ::text(Msg::Clarity) << int(Sharpness);
    QTest::newRow("truth") << ::text(Msg::Truth) << int(Contrast);
    QTest::newRow("gamma") << ::text(Msg::Gamma) << int(Gamma);
}

void TestCameraParamWidget::numberBoxesPreviewOnTheirCamera()
{
    QFETCH(QString, label);
    QFETCH(int, setting);

    openSettings();
    showCamera(1);
    EditBox *box = numberBox(label);
    QVERIFY2(box, qPrintable(label));
    // The box must show the live record's value for camera 2, which is position 1, before anything
    // changes.
    const int old = recordValue(m_fixture.monitor->parameters(), setting, 1);
    QCOMPARE(box->value(), old);
    const ReplayCamera::Settings first = camera(0)->settings();

    // Steps up by 5 unless that would pass the box's maximum, and otherwise steps down. For
    // example, old 198 with maximum 200 goes down to 193.
    const bool up = old + 5 <= box->maximum();
    Finger::tap(Finger::key(box, up ? QStringLiteral("+ 5") : QStringLiteral("- 5")));
    const int changed = up ? old + 5 : old - 5;

    // On camera 2 only; the live record waits for the confirm step.
    QTRY_COMPARE_WITH_TIMEOUT(cameraValue(camera(1)->settings(), setting), changed, kTimeoutMs);
    // Camera 1 still matches the snapshot taken before the key press.
    QCOMPARE(cameraValue(camera(0)->settings(), setting), cameraValue(first, setting));
    // The edit copy already holds the new value, while the live record keeps the old one.
    QCOMPARE(recordValue(m_fixture.monitor->parameterManager().editCopy(), setting, 1), changed);
    QCOMPARE(recordValue(m_fixture.monitor->parameters(), setting, 1), old);
}

void TestCameraParamWidget::decliningPutsTheOldExposureBack()
{
    // The exposure of position 1 before the test touches it.
    const int old = m_fixture.monitor->parameters().exposeTime[1];
    openSettings();
    showCamera(1);
    // The value is set directly rather than through a key; the wait confirms the preview reached
    // camera 2.
    numberBox(::text(Msg::Exposure))->setValue(old + 5);
    QTRY_COMPARE_WITH_TIMEOUT(camera(1)->settings().exposure, old + 5, kTimeoutMs);

    // One scripted "no". allAnswered and the question list then show that the confirm button asked
    // exactly the save question.
    m_operator.willAnswer({Operator::confirm(false)});
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    QVERIFY(m_operator.allAnswered());
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::SaveSystemParametersQuestion)});
    // Polled, because the old value travels back to the camera asynchronously.
    QTRY_COMPARE_WITH_TIMEOUT(camera(1)->settings().exposure, old, kTimeoutMs);
    QCOMPARE(m_fixture.monitor->parameters().exposeTime[1], old);

    // Reopening the dialog shows the old exposure, so the declined value was not kept for the next
    // opening.
    openSettings();
    showCamera(1);
    QCOMPARE(numberBox(::text(Msg::Exposure))->value(), old);
}

void TestCameraParamWidget::openingSendsNothingToTheCameras()
{
    // Settings no record holds: any set call while the page loads would overwrite them.
    const SystemParameters &live = m_fixture.monitor->parameters();
    for (int position = 0; position < 2; ++position) {
        ReplayCamera *device = camera(position);
        // Every value is moved 7 away from the record, and the switches are inverted, so any set
        // call made from the record while the page loads or switches would show.
        device->setExposure(live.exposeTime[size_t(position)] + 7);
        device->setGain(live.adjustPlus[size_t(position)] + 7);
        device->setSharpness(live.sharp[size_t(position)] + 7);
        device->setContrast(live.contrast[size_t(position)] + 7);
        device->setGamma(live.gamma[size_t(position)] + 7);
        device->setMirror(!live.mirrorHorizontal[size_t(position)],
                          !live.mirrorVertical[size_t(position)]);
        device->setWideDynamicRange(!live.autoShading);
    }

    openSettings();
    showCamera(1);
    showCamera(0);
    // The cameras take their requests in order: once a frame rate sent now has arrived, so
    // has anything the page sent while it opened.
    SystemParameters marker = live;
    // The frame rate is flipped so the marker differs from the live record: 0 becomes 1, and any
    // other value becomes 0.
    marker.grabSpeed = live.grabSpeed == 0 ? 1 : 0;
    for (int position = 0; position < 2; ++position) {
        m_fixture.monitor->applyCameraSettings(position, CameraSetting::FrameRate, marker);
        QTRY_COMPARE_WITH_TIMEOUT(camera(position)->settings().frameRate, marker.grabSpeed,
                                  kTimeoutMs);
    }

    // All offsets are still in place, so neither opening the page nor switching cameras sent any
    // setting.
    for (int position = 0; position < 2; ++position) {
        const ReplayCamera::Settings s = camera(position)->settings();
        const size_t n = size_t(position);
        QCOMPARE(s.exposure, live.exposeTime[n] + 7);
        QCOMPARE(s.gain, live.adjustPlus[n] + 7);
        QCOMPARE(s.sharpness, live.sharp[n] + 7);
        QCOMPARE(s.contrast, live.contrast[n] + 7);
        QCOMPARE(s.gamma, live.gamma[n] + 7);
        QCOMPARE(s.mirrorHorizontal, !live.mirrorHorizontal[n]);
        QCOMPARE(s.mirrorVertical, !live.mirrorVertical[n]);
        QCOMPARE(s.wideDynamicRange, !live.autoShading);
    }
}

void TestCameraParamWidget::switchingShowsTheNextCameraAndItsSettings()
{
    openSettings();
    showCamera(0);
    // The live exposure of position 0.
    const int exposure = m_fixture.monitor->parameters().exposeTime[0];
    // Camera 1 gets an exposure of its own, so that each reload shows whose it is.
    numberBox(::text(Msg::Exposure))->setValue(exposure + 4);
    // The spy starts after the edit, so only the two switch presses below count.
    QSignalSpy shown(page(), &CameraParamWidget::sigShowCamera);
    auto *title = page()->findChild<QLabel *>(QStringLiteral("cameraTitle"));

    // One press moves from position 0 to 1. The signal carries 1, the title shows the 1-based
    // number 2, the box shows the live exposure of camera 2, and the monitor view selects the same
    // camera.
    Finger::tap(button("pCButtonCamera"));
    QCOMPARE(page()->camera(), 1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), 1);
    QCOMPARE(title->text(), QObject::tr("%1 号相机").arg(2));
    QCOMPARE(numberBox(::text(Msg::Exposure))->value(),
             m_fixture.monitor->parameters().exposeTime[1]);
    QCOMPARE(m_fixture.window->monitorView()->cameraBox()->selectedCamera(), 1);

    // After the last camera the first again, with the value it was given.
    Finger::tap(button("pCButtonCamera"));
    QCOMPARE(page()->camera(), 0);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(0).toInt(), 0);
    QCOMPARE(title->text(), QObject::tr("%1 号相机").arg(1));
    // The unconfirmed value set before switching is shown again for camera 1 after the round trip.
    QCOMPARE(numberBox(::text(Msg::Exposure))->value(), exposure + 4);
    QCOMPARE(m_fixture.window->monitorView()->cameraBox()->selectedCamera(), 0);
}

void TestCameraParamWidget::thermalCamerasShowTheirOwnBoxes_data()
{
    // Kind 1 is visible light and kind 2 is thermal. boxes is the expected order of the visible
    // labels, and contrastMaximum is the maximum of the box that edits the contrast field.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("contrastMaximum");

    QTest::newRow("visible light")
            << 1 << QStringList {::text(Msg::Exposure), ::text(Msg::Gain),  ::text(Msg::Clarity),
                                 ::text(Msg::Truth),    ::text(Msg::Gamma), ::text(Msg::GrabSpeed)}
            << 200;
    QTest::newRow("thermal") << 2
                             << QStringList {::text(Msg::TemperatureRange), ::text(Msg::Distance)}
                             << 2;
}

void TestCameraParamWidget::thermalCamerasShowTheirOwnBoxes()
{
    QFETCH(int, kind);
    QFETCH(QStringList, boxes);
    QFETCH(int, contrastMaximum);

    // A copy of the live record, so the edits of this page never reach the monitor.
    SystemParameters record = m_fixture.monitor->parameters();
    // Built on the stack and never shown; loadFromRecord sets up the boxes for the given kind.
    KindPage kindPage(*m_fixture.monitor, record, kind);
    kindPage.loadFromRecord();
    QCOMPARE(shownBoxes(&kindPage), boxes);
    // The box that edits the contrast field has the range of the kind.
    for (EditBox *box : kindPage.findChildren<EditBox *>()) {
        // The box for the contrast field is labelled TemperatureRange for kind 2 and Truth
        // otherwise. Its maximum is 200 for visible light and 2 for thermal.
        if (box->isVisibleTo(&kindPage)
            && box->findChild<QLabel *>()->text()
                    == (kind == 2 ? ::text(Msg::TemperatureRange) : ::text(Msg::Truth)))
            QCOMPARE(box->maximum(), contrastMaximum);
    }
}

void TestCameraParamWidget::allParametersFollowTheFirstTunedAlgorithm_data()
{
    // spotBefore is the spot switch as loaded, tickSpot says whether the test ticks it, and
    // allParameters is the expected stored flag.
    QTest::addColumn<bool>("spotBefore");
    QTest::addColumn<bool>("tickSpot");
    QTest::addColumn<int>("allParameters");

    // All parameters make the defect regions judge by their own limits: a confirmation of
    // something else leaves them as they are.
    QTest::newRow("spot already on, nothing ticked") << true << false << 0;
    // Only here does an algorithm go from off to on, so only this row expects the flag to become
    // 1.
    QTest::newRow("spot ticked as the first tuned algorithm") << false << true << 1;
    QTest::newRow("nothing tuned") << false << false << 0;
}

void TestCameraParamWidget::allParametersFollowTheFirstTunedAlgorithm()
{
    QFETCH(bool, spotBefore);
    QFETCH(bool, tickSpot);
    QFETCH(int, allParameters);
    openSettings();
    // The edit copy is changed directly and then loaded into the page. Every other algorithm is
    // turned off, so the spot algorithm is the only one that can be tuned first.
    SystemParameters &edit = ParameterManager::instance().editCopy();
    edit.spotAlgorithmEnabled = spotBefore;
    edit.whiteAreaEnabled = edit.blackAreaEnabled = edit.whiteNumberEnabled = 0;
    edit.temperatureAlarmEnabled = 0;
    edit.showAllAlgorithmParameters = 0;
    page()->loadFromRecord();
    CheckBox *spot = nullptr;
    // If several switches carry this text, the last one found wins.
    for (CheckBox *box : page()->findChildren<CheckBox *>()) {
        if (box->text() == ::text(Msg::EnableSpotAlgorithm))
            spot = box;
    }
    QVERIFY(spot);
    QCOMPARE(spot->isChecked(), spotBefore);
    if (tickSpot)
        spot->setChecked(true);
    // Writes the page back into the edit copy, where the flag is then read.
    page()->storeToRecord();
    QCOMPARE(edit.showAllAlgorithmParameters, allParameters);
}

CheckBox *TestCameraParamWidget::switchLabelled(const QString &label) const
{
    // Returns the first switch with exactly this text, or null.
    for (CheckBox *box : page()->findChildren<CheckBox *>()) {
        if (box->text() == label)
            return box;
    }
    return nullptr;
}

// The fast registration is a way of correcting the angle: its switch can be changed only while
// angle correction is ticked, and keeps its value while it is not.
void TestCameraParamWidget::fastAngleCorrectionIsChosenUnderAngleCorrection()
{
    openSettings();
    SystemParameters &edit = ParameterManager::instance().editCopy();
    // With angle correction off and registrationMethod 1, the fast switch loads ticked but
    // disabled.
    edit.angleCorrectionEnabled = 0;
    edit.registrationMethod = 1;
    page()->loadFromRecord();
    CheckBox *angle = switchLabelled(::text(Msg::AngleCorrection));
    CheckBox *fast = switchLabelled(QObject::tr("快速角度校正"));
    QVERIFY(angle && fast);
    QVERIFY(fast->isChecked());
    QVERIFY(!fast->isEnabled());

    // The fast switch is enabled as soon as setChecked returns, without an event loop turn.
    angle->setChecked(true);
    QVERIFY(fast->isEnabled());
    fast->setChecked(false);
    page()->storeToRecord();
    QCOMPARE(edit.angleCorrectionEnabled, 1);
    // Angle correction is stored as 1, and the unticked fast switch is stored as
    // registrationMethod 0.
    QCOMPARE(edit.registrationMethod, 0);
}

void TestCameraParamWidget::simpleDisplayKeepsOnlyTheNumberBoxes()
{
    openSettings();
    // Each tap emits the new mode: 1 for simple display, 0 for complete display.
    QSignalSpy modes(page(), &CameraParamWidget::showModeChange);
    QPushButton *mode = button("pCButtonShowMode");
    // The defect algorithm switch stands for the switches that simple display hides.
    CheckBox *anySwitch = nullptr;
    for (CheckBox *box : page()->findChildren<CheckBox *>()) {
        if (box->text() == ::text(Msg::EnableDefectAlgorithm))
            anySwitch = box;
    }
    QVERIFY(anySwitch);

    Finger::tap(mode);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.at(0).at(0).toInt(), 1);
    QCOMPARE(mode->text(), ::text(Msg::CompleteDisplay));
    // In simple display the switches and the order button are hidden, the number boxes stay, and
    // the button is labelled with the other mode.
    QVERIFY(!anySwitch->isVisible());
    QVERIFY(!button("pCButtonCameraOrder")->isVisible());
    QVERIFY(numberBox(::text(Msg::Exposure))->isVisible());

    Finger::tap(mode);
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.at(1).at(0).toInt(), 0);
    QCOMPARE(mode->text(), ::text(Msg::SimpleDisplay));
    QVERIFY(anySwitch->isVisible());
    QVERIFY(button("pCButtonCameraOrder")->isVisible());
}

void TestCameraParamWidget::aPositionChosenTwiceSavesNothing()
{
    // The stored binding before the attempt, compared twice below.
    const QStringList before = storedSerials();
    openSettings();
    openCameraOrder();
    WidgetChangeCamera *order = cameraOrder();
    QVERIFY(order);
    // Both positions choose index 1. The duplicate must raise exactly the PositionRepeated warning
    // with 2 filled in.
    order->positionBox(0)->setCurrentIndex(1);
    order->positionBox(1)->setCurrentIndex(1);
    Finger::tap(order->orderButton());

    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(),
                              QStringList {::text(Msg::PositionRepeated).arg(2)}, kTimeoutMs);
    // Nothing was saved: "SN.db" is unchanged, there are no records and no questions.
    QCOMPARE(storedSerials(), before);
    QVERIFY(m_fixture.records.isEmpty());
    QVERIFY(m_operator.questions.isEmpty());
    // The operator may correct the choice.
    QVERIFY(order->isVisible());
    m_fixture.closeWarnings();
    // The widget's own confirm button closes it without storing the order.
    Finger::tap(order->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!cameraOrder(), kTimeoutMs);
    QCOMPARE(storedSerials(), before);
}

void TestCameraParamWidget::aNewOrderIsStoredAndTheRestartOffered_data()
{
    // restart is the answer to the restart question, and command is the single host call it must
    // lead to.
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("command");

    QTest::newRow("restart") << true << QStringLiteral("restart");
    QTest::newRow("power off") << false << QStringLiteral("powerOff");
}

void TestCameraParamWidget::aNewOrderIsStoredAndTheRestartOffered()
{
    QFETCH(bool, restart);
    QFETCH(QString, command);

    // The serials of the two attached cameras must be non-empty and different, so that a swapped
    // order shows in "SN.db".
    const QString first = m_fixture.monitor->cores().at(0)->channel()->serialNumber();
    const QString second = m_fixture.monitor->cores().at(1)->channel()->serialNumber();
    QVERIFY(!first.isEmpty() && first != second);
    openSettings();
    openCameraOrder();
    WidgetChangeCamera *order = cameraOrder();
    QVERIFY(order);
    // Swaps the cameras: box 0 picks index 1 and box 1 picks index 0.
    order->positionBox(0)->setCurrentIndex(1);
    order->positionBox(1)->setCurrentIndex(0);
    // Answers yes to the power-off confirmation, then gives the row's answer to the restart
    // question.
    m_operator.willAnswer({Operator::confirm(true), Operator::confirm(restart)});
    Finger::tap(order->orderButton());

    // On failure, the message lists the questions that were asked, joined with '|'.
    QTRY_VERIFY2_WITH_TIMEOUT(m_host.calls.contains(command),
                              qPrintable(m_operator.questions.join(QLatin1Char('|'))), kTimeoutMs);
    QCOMPARE(m_host.calls, QStringList {command});
    QCOMPARE(m_operator.questions,
             QStringList({::text(Msg::ConfirmPowerOff), ::text(Msg::RestartSystemQuestion)}));
    QVERIFY(!dialog());
    // The first three stored serials are the swapped pair, then "0" for the third position.
    QCOMPARE(storedSerials().mid(0, 3), QStringList({second, first, QStringLiteral("0")}));
    // Two save records with 1-based position numbers, then the manual power-off message.
    QCOMPARE(m_fixture.records,
             QStringList({QStringLiteral("Save SN 1: %1").arg(second),
                          QStringLiteral("Save SN 2: %1").arg(first),
                          ::text(Msg::PowerOffManually)}));

    // Back to the binding the other tests start from.
    CameraRegistry &registry = m_fixture.monitor->cameras();
    // Resets the slots and saves them again, restoring the binding the other tests expect; the
    // save must succeed.
    registry.resetCameraSlots();
    QVERIFY(registry.saveCameraSerials(false));
}

int main(int argc, char *argv[])
{
    // The application object is created before the test object, because the tests build widgets.
    // qExec runs the slots in declaration order, with init and cleanup around each one.
    MApplication application(argc, argv);
    TestCameraParamWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cameraparamwidget.moc"

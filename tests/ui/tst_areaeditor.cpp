// First: it sets how QtTest delivers touches.
#include "app/mapplication.h"
#include "base/atomicfile.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/detectioncycle.h"
#include "detect/cameraregionset.h"
#include "detect/templateset.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "records/cyclecounters.h"
#include "records/imagearchive.h"
#include "remote/modbusmap.h"
#include "remote/modbusserver.h"
#include "ui/areaeditor/drawroiwidget.h"
#include "ui/areaeditor/imagepickform.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/camerawgtbox.h"
#include "ui/cammerwidget.h"
#include "ui/diveduradi.h"
#include "ui/dottomdockwidget.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/toolkit/warnbox.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

constexpr int kTimeoutMs = 30000;

} // namespace

// The area editor in the whole monitor: an engineer sets regions and templates up while the
// simulated machine runs, and an operator decides a stuck-part alarm in each of its three ways.
class TestAreaEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsFollowTheSource_data();
    void controlsFollowTheSource();
    void drawnRegionsAreStoredWithTheirChangeLog();
    void declinedSaveWritesNothing();
    void deletingARegionMovesTheLaterOnesUp();
    void templatesAreSteppedAndPruned();
    void protectedDecisionsAskForThePassword();
    void alarmDuringAreaSettingsIsReviewedOnItsDetection();
    void stuckPartAlarmIsCleared_data();
    void stuckPartAlarmIsCleared();
    void resampleEndsInTheAreaCheck();

private:
    DrawROIWidget *editor() const { return m_fixture.window->areaEditor(); }
    QPushButton *control(const char *name) const
    {
        return editor()->findChild<QPushButton *>(QLatin1String(name));
    }
    DetectionCycle &cycle() const { return m_fixture.monitor->cycle(); }
    CameraCore *core(int camera) const { return m_fixture.monitor->cores().at(camera); }
    quint16 modbusPort() const { return m_fixture.monitor->modbus().server().serverPort(); }
    void openAreaSettings();
    // Finishes the editor, answering the save question when edits are pending.
    void finish(bool save);
    // The view's pixel for an image pixel of camera.
    QPoint onView(int camera, QPoint image) const;
    // The regions of camera as "PARAM.db" holds them now.
    std::unique_ptr<CameraRegionSet> storedRegions(int camera) const;
    QList<int> ngCameras() const;

    MonitorWindow m_fixture;
    // Camera 1's regions as the monitor started with them.
    std::unique_ptr<CameraRegionSet> m_originalRegions;
};

void TestAreaEditor::initTestCase()
{
    m_fixture.start();
    if (QTest::currentTestFailed())
        return;
    m_originalRegions = storedRegions(0);
}

// The tests' regions go again, so that the next test's cycles are judged as the monitor started.
void TestAreaEditor::cleanup()
{
    if (editor()->isOpen() && editor()->purpose() != DrawROIWidget::AlarmReview)
        finish(false);
    if (!m_originalRegions || storedRegions(0)->sameAs(*m_originalRegions))
        return;
    core(0)->regions().assignFrom(*m_originalRegions);
    QString error;
    QVERIFY2(m_fixture.monitor->storeEditedRegions(&error), qPrintable(error));
}

void TestAreaEditor::init()
{
    SystemParameters &p = ParameterManager::instance().live();
    p.isPswUsed = 0;
    p.addTemplatePassword = 0;
    p.noDetectPassword = 0;
    p.safetyDoorClearsAlarm = 0;
    m_fixture.monitor->session().logOut();
    m_fixture.records.clear();
    QTRY_VERIFY_WITH_TIMEOUT(cycle().runStatus() != DetectionCycle::Alarm, kTimeoutMs);
}

void TestAreaEditor::openAreaSettings()
{
    if (!editor()->isOpen()) {
        Finger::tap(m_fixture.window->monitorView()->mainMenu()->button(
                Main_MenuBtnWidget::AdjustArea));
    }
    QVERIFY(editor()->isOpen());
    QCOMPARE(editor()->purpose(), DrawROIWidget::AreaSettings);
    QCOMPARE(m_fixture.window->monitorView()->displayMode(), 3);
    // The tests edit camera 1, once its view has its place on the screen. The image browser
    // stands over the images of the test's small screen: it is folded away.
    editor()->SlotChangeCamera(0);
    QCOMPARE(editor()->editedCamera(), 0);
    if (m_fixture.window->imagePicker()->isVisible())
        Finger::tap(control("pCButtonShowHide"));
    QVERIFY(!m_fixture.window->imagePicker()->isVisible());
    CammerWidget *view = editor()->view(0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::widgetAt(view->mapToGlobal(view->rect().center())),
                              static_cast<QWidget *>(view), kTimeoutMs);
}

void TestAreaEditor::finish(bool save)
{
    Operator hand;
    if (m_fixture.monitor->regionsEdited())
        hand.willAnswer({Operator::confirm(save)});
    if (editor()->source() != DrawROIWidget::TemplateSource)
        editor()->SlotChangeSource(DrawROIWidget::TemplateSource);
    Finger::tap(control("pCButtonReturn"));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!editor()->isOpen(), kTimeoutMs);
}

QPoint TestAreaEditor::onView(int camera, QPoint image) const
{
    const CammerWidget *view = editor()->view(camera);
    const CameraRegionSet &regions = core(camera)->regions();
    return {qRound((image.x() + 0.5) * view->width() / regions.imageWidth()),
            qRound((image.y() + 0.5) * view->height() / regions.imageHeight())};
}

std::unique_ptr<CameraRegionSet> TestAreaEditor::storedRegions(int camera) const
{
    const CameraRegionSet &working = core(camera)->regions();
    auto stored =
            std::make_unique<CameraRegionSet>(camera, working.cameraType(), &working.parameters());
    stored->loadRegions(working.imageWidth(), working.imageHeight(),
                        ParameterManager::instance().parameterDatabase());
    return stored;
}

QList<int> TestAreaEditor::ngCameras() const
{
    QList<int> ng;
    for (int c = 0; c < m_fixture.monitor->cores().size(); ++c) {
        if (!core(c)->resultOk())
            ng << c;
    }
    return ng;
}

void TestAreaEditor::controlsFollowTheSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QStringList>("visible");
    const QStringList lists {"pComboChangeSource", "pComboChangeCamera"};
    const QStringList drawing {"pComboChangeDetect", "pCButtonReturn",     "pCButtonDrawRect",
                               "pCButtonDrawCircle", "pCButtonDrawPloygn", "pCButtonDrawHand",
                               "pCButtonCopyArea",   "pCButtonDeleteROI",  "pCButtonDeleteAllROI",
                               "pCButtonTempLast",   "pCButtonTempNext",   "pCButtonTempDeleteCur"};
    const QStringList stepping {"pComboChangeDetect", "pCButtonReturn", "pCButtonTempLast",
                                "pCButtonTempNext"};
    QTest::newRow("templates") << 0 << false
                               << lists + drawing
                    + QStringList {"pCButtonTempDeleteAll", "pCButtonShowHide"};
    QTest::newRow("templates, alarm") << 0 << true
                                      << lists + drawing
                    + QStringList {"pCButtonAutoChange", "pCButtonHelp", "pCButtonShowHide"};
    QTest::newRow("live") << 1 << false
                          << lists + QStringList {"pCButtonReturn", "pCButtonShowHide"};
    QTest::newRow("live, alarm") << 1 << true
                                 << lists + QStringList {"pCButtonAddTemp",    "pCButtonNoCheckCur",
                                                         "pCButtonAutoChange", "pCButtonReCheck",
                                                         "pCButtonHelp",       "pCButtonShowHide"};
    QTest::newRow("recent NG") << 2 << false
                               << lists + stepping
                    + QStringList {"pCButtonAddTemp", "pCButtonShowHide"};
    QTest::newRow("OK records") << 3 << false
                                << lists + stepping + QStringList {"pCButtonShowHide"};
    QTest::newRow("NG records, alarm")
            << 4 << true << lists + stepping + QStringList {"pCButtonHelp", "pCButtonShowHide"};
}

// What the menu offers follows the picture on view: drawing only on the templates, the alarm's
// decisions only on the live picture of an alarm.
void TestAreaEditor::controlsFollowTheSource()
{
    QFETCH(int, source);
    QFETCH(bool, review);
    QFETCH(QStringList, visible);
    QStringList expected = visible;
    QStringList listed = DrawROIWidget::visibleControls(source, review, 2);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, expected);
    // One camera has no camera list.
    QVERIFY(!DrawROIWidget::visibleControls(source, review, 1).contains("pComboChangeCamera"));

    if (review)
        return;
    // In the window: what is on view is exactly the list.
    openAreaSettings();
    editor()->SlotChangeSource(source);
    QCOMPARE(editor()->source(), source);
    QStringList shown;
    for (QWidget *child : editor()->findChildren<QWidget *>()) {
        if (child->objectName().startsWith("pC") && child->isVisibleTo(editor()))
            shown << child->objectName();
    }
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
    // The dock's lamps give way to still pictures.
    QCOMPARE(m_fixture.window->monitorView()->dock()->isVisible(),
             source == DrawROIWidget::LiveSource);
    finish(false);
}

// An engineer draws a rectangle, a ring and a polygon on camera 1's templates and finishes: the
// regions are in "PARAM.db", the operation record says what was added, and the cycle judges with
// them.
void TestAreaEditor::drawnRegionsAreStoredWithTheirChangeLog()
{
    openAreaSettings();
    QCOMPARE(editor()->source(), int(DrawROIWidget::TemplateSource));
    CammerWidget *view = editor()->view(0);
    const int detection = editor()->detection();
    const int before = core(0)->regions().regionCount(detection);

    Finger::tap(control("pCButtonDrawRect"));
    Finger::drag(view, onView(0, {20, 20}), onView(0, {90, 70}));
    Finger::tap(control("pCButtonDrawCircle"));
    Finger::drag(view, onView(0, {550, 30}), onView(0, {610, 90}));
    Finger::tap(control("pCButtonDrawPloygn"));
    QCOMPARE(control("pCButtonDrawPloygn")->text(), text(Msg::EndPolygon));
    for (const QPoint vertex :
         {QPoint(30, 440), QPoint(120, 440), QPoint(120, 490), QPoint(30, 490)})
        Finger::tap(view, onView(0, vertex));
    Finger::tap(control("pCButtonDrawPloygn"));
    QCOMPARE(control("pCButtonDrawPloygn")->text(), text(Msg::DrawPolygon));

    const CameraRegionSet &working = core(0)->regions();
    QCOMPARE(working.regionCount(detection), before + 3);
    QCOMPARE(working.region(detection, before).shapeType, int(RectangleShape));
    QCOMPARE(working.region(detection, before + 1).shapeType, int(RingShape));
    QCOMPARE(working.region(detection, before + 2).shapeType, int(PolygonShape));
    QVERIFY(m_fixture.monitor->regionsEdited());
    QVERIFY(!storedRegions(0)->sameAs(working));

    finish(true);
    QVERIFY(!m_fixture.monitor->regionsEdited());
    QVERIFY(storedRegions(0)->sameAs(core(0)->regions()));
    QCOMPARE(m_fixture.window->monitorView()->displayMode(), 0);
    const QString prefix =
            text(Msg::DetectionOfCamera).arg(1).arg(cycle().detectionName(detection));
    QStringList added;
    for (const QString &line : qAsConst(m_fixture.records)) {
        if (line.startsWith(prefix))
            added << line.mid(prefix.size());
    }
    QCOMPARE(added.size(), 3);
    const QStringList shapes {"矩形", "圆形", "多边形"};
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(added.at(k).startsWith(QStringLiteral("增加了%1区域%2，功能是")
                                                .arg(shapes.at(k))
                                                .arg(before + k + 1)),
                 qPrintable(added.at(k)));
    }
}

// Declining the save writes nothing; the next visit starts from the stored regions again.
void TestAreaEditor::declinedSaveWritesNothing()
{
    openAreaSettings();
    const int detection = editor()->detection();
    const int before = core(0)->regions().regionCount(detection);
    Finger::tap(control("pCButtonDrawRect"));
    Finger::drag(editor()->view(0), onView(0, {300, 20}), onView(0, {360, 60}));
    QCOMPARE(core(0)->regions().regionCount(detection), before + 1);
    finish(false);
    QVERIFY(m_fixture.records.isEmpty());
    QCOMPARE(storedRegions(0)->regionCount(detection), before);
    // Meanwhile the cycle judges with the edits; the editor drops them when it opens again.
    QCOMPARE(core(0)->regions().regionCount(detection), before + 1);
    openAreaSettings();
    QCOMPARE(core(0)->regions().regionCount(detection), before);
    finish(false);
}

// Five regions with their outputs; deleting the second moves the others up one number, with their
// outputs, and the change log reports the renumbered regions as changed and the last as removed.
void TestAreaEditor::deletingARegionMovesTheLaterOnesUp()
{
    openAreaSettings();
    const int detection = editor()->detection();
    CameraRegionSet &regions = core(0)->regions();
    Operator hand;
    hand.willAnswer({Operator::confirm(true)});
    Finger::tap(control("pCButtonDeleteAllROI"));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(regions.regionCount(detection), 0);
    for (int k = 0; k < 5; ++k) {
        Finger::tap(control("pCButtonDrawRect"));
        Finger::drag(editor()->view(0), onView(0, {20 + 110 * k, 200}),
                     onView(0, {100 + 110 * k, 260 + 10 * k}));
        regions.setOutN(k, k + 1);
    }
    QCOMPARE(regions.regionCount(detection), 5);
    finish(true);
    m_fixture.records.clear();

    openAreaSettings();
    CammerWidget *view = editor()->view(0);
    Finger::tap(view, onView(0, {170, 230}));
    QCOMPARE(view->selectedRegion(), 1);
    hand.willAnswer({Operator::confirm(true)});
    Finger::tap(control("pCButtonDeleteROI"));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(regions.regionCount(detection), 4);
    QCOMPARE(regions.outN(0), 1);
    QCOMPARE(regions.outN(1), 3);
    QCOMPARE(regions.outN(3), 5);
    finish(true);
    const QString prefix =
            text(Msg::DetectionOfCamera).arg(1).arg(cycle().detectionName(detection));
    QStringList log;
    for (const QString &line : qAsConst(m_fixture.records)) {
        if (line.startsWith(prefix))
            log << line.mid(prefix.size()).left(8);
    }
    QCOMPARE(log,
             (QStringList {"修改了矩形区域2", "修改了矩形区域3", "修改了矩形区域4",
                           "删除了矩形区域5"}));
    QCOMPARE(storedRegions(0)->regionCount(detection), 4);
}

// The templates of the camera are stepped through with their count and time in the title; the
// first cannot be deleted, another can, and goes from the folder and the record says so.
void TestAreaEditor::templatesAreSteppedAndPruned()
{
    openAreaSettings();
    const int detection = editor()->detection();
    const TemplateSet &set = core(0)->templates().at(size_t(detection));
    // A second template to step to and delete.
    if (set.validCount() < 2) {
        QString error;
        QVERIFY2(core(0)->addTemplate(detection, core(0)->frame(), &error) > 0, qPrintable(error));
        editor()->SlotChangeSource(DrawROIWidget::TemplateSource);
    }
    const int count = set.validCount();
    QVERIFY(count >= 2);
    QLabel *title =
            m_fixture.window->monitorView()->cameraBox()->panel(0)->setRoiTitle()->templateLabel();
    QVERIFY2(title->text().startsWith(text(Msg::TemplateStatus).arg(1).arg(count).left(8)),
             qPrintable(title->text()));

    QSignalSpy warnings(editor(), &DrawROIWidget::sigWarning);
    Finger::tap(control("pCButtonTempDeleteCur"));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().first().toString(), text(Msg::FirstTemplateNeedsResample));
    // The operator reads the warning and closes it.
    QPointer<Warnbox> box;
    for (Warnbox *shown : m_fixture.window->findChildren<Warnbox *>()) {
        if (shown->isVisible() && shown->message() == text(Msg::FirstTemplateNeedsResample))
            box = shown;
    }
    QVERIFY(box);
    Finger::tap(box->closeButton());
    QTRY_VERIFY_WITH_TIMEOUT(!box || !box->isVisible(), kTimeoutMs);

    Finger::tap(control("pCButtonTempNext"));
    QVERIFY2(title->text().startsWith(text(Msg::TemplateStatus).arg(2).arg(count).left(8)),
             qPrintable(title->text()));
    const QStringList filesBefore = ImageArchive::templateEntries(0, detection);
    Operator hand;
    hand.willAnswer({Operator::confirm(true)});
    Finger::tap(control("pCButtonTempDeleteCur"));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(hand.questions, QStringList {text(Msg::ConfirmDeleteCurrentTemplate)});
    QCOMPARE(set.validCount(), count - 1);
    QCOMPARE(ImageArchive::templateEntries(0, detection).size(), filesBefore.size() - 1);
    QVERIFY(m_fixture.records.contains(text(Msg::CameraDeletedTemplate).arg(1).arg(2)));
    finish(false);
}

void TestAreaEditor::stuckPartAlarmIsCleared_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("method");
    QTest::newRow("re-check after the part was taken out")
            << "pCButtonReCheck" << text(Msg::Redetected);
    QTest::newRow("don't detect this mould") << "pCButtonNoCheckCur" << text(Msg::DontDetect);
    // Last: the picture with the part passes from now on, until the templates are resampled.
    QTest::newRow("add as template") << "pCButtonAddTemp" << text(Msg::AddAsTemplate);
}

// A part left in the mould raises the alarm; the operator clears it by a re-check that passes,
// by taking the picture as a template, or by not detecting this mould. The alarm output and
// register 1 go back, the record names the method, and production goes on.
void TestAreaEditor::stuckPartAlarmIsCleared()
{
    QFETCH(QString, button);
    QFETCH(QString, method);
    m_fixture.machine->leavePartInMould();
    QTRY_COMPARE_WITH_TIMEOUT(cycle().runStatus(), int(DetectionCycle::Alarm), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(editor()->isOpen(), kTimeoutMs);
    QCOMPARE(editor()->purpose(), DrawROIWidget::AlarmReview);
    QCOMPARE(editor()->source(), int(DrawROIWidget::LiveSource));
    QVERIFY(readRegister(modbusPort(), 1) > 0);
    const QList<int> ng = ngCameras();
    QVERIFY(!ng.isEmpty());
    const int detection = cycle().currentDetection();
    QMap<int, int> templatesBefore;
    for (int camera : ng)
        templatesBefore[camera] = core(camera)->templates().at(size_t(detection)).validCount();

    if (button == "pCButtonReCheck") {
        // The operator takes the part out before re-detecting.
        QList<quint64> frames;
        for (CameraCore *c : cycle().cameras())
            frames << c->channel()->frameCounter();
        QVERIFY(AtomicFile::write(ReplayFolder::sceneFile(), "empty good\n"));
        for (int c = 0; c < frames.size(); ++c)
            QTRY_VERIFY_WITH_TIMEOUT(core(c)->channel()->frameCounter() > frames.at(c) + 1,
                                     kTimeoutMs);
        Finger::tap(control(qPrintable(button)));
    } else {
        // The alarm's own decisions want a camera in alarm on view: with all cameras on view,
        // adding a template is refused.
        QSignalSpy warnings(editor(), &DrawROIWidget::sigWarning);
        if (button == "pCButtonAddTemp") {
            Finger::tap(control(qPrintable(button)));
            QCOMPARE(warnings.count(), 1);
            QCOMPARE(warnings.first().first().toString(), text(Msg::SwitchToAlarmCameraTip));
        }
        // Each camera in alarm is decided on its own; the last decision clears the alarm.
        for (int camera : ng) {
            m_fixture.window->monitorView()->cameraBox()->slotChangeCameraLayout(camera);
            QCOMPARE(editor()->editedCamera(), camera);
            Operator hand;
            hand.willAnswer({Operator::confirm(true)});
            Finger::tap(control(qPrintable(button)));
            QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(cycle().runStatus() != DetectionCycle::Alarm, kTimeoutMs);
    QVERIFY(!editor()->isOpen());
    QVERIFY(m_fixture.window->monitorView()->displayMode() != DetectionCycle::Alarm);
    QCOMPARE(readRegister(modbusPort(), 1), 0);
    QVERIFY2(m_fixture.records.contains(text(Msg::AlarmClearMethod) + " " + method),
             qPrintable(m_fixture.records.join('\n')));
    for (int camera : ng) {
        if (button == "pCButtonAddTemp") {
            QVERIFY(m_fixture.records.contains(text(Msg::CameraAddedTemplate).arg(camera + 1)));
            QCOMPARE(core(camera)->templates().at(size_t(detection)).validCount(),
                     templatesBefore.value(camera) + 1);
            QCOMPARE(ImageArchive::templateEntries(camera, detection).size(),
                     templatesBefore.value(camera) + 1);
        }
        if (button == "pCButtonNoCheckCur")
            QVERIFY(m_fixture.records.contains(text(Msg::CameraSkipsMould).arg(camera + 1)));
    }
    // The part goes out with the door, and production goes on: the next cavity check passes.
    m_fixture.machine->operatorTakesPart();
    const int cycles = CycleCounters::instance().cycles[1];
    QTRY_VERIFY_WITH_TIMEOUT(CycleCounters::instance().cycles[1] > cycles, kTimeoutMs);
    for (int camera : ng)
        QVERIFY(core(camera)->resultOk());
}

// A decision its own setting protects asks for the password every time while the general
// protection is off; the operator's Cancel leaves the alarm as it is.
void TestAreaEditor::protectedDecisionsAskForThePassword()
{
    SystemParameters &p = ParameterManager::instance().live();
    p.noDetectPassword = 1;
    p.addTemplatePassword = 1;
    m_fixture.monitor->session().setLevel(Session::AdvancedLevel);
    m_fixture.machine->leavePartInMould();
    QTRY_COMPARE_WITH_TIMEOUT(cycle().runStatus(), int(DetectionCycle::Alarm), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(editor()->isOpen(), kTimeoutMs);
    const int camera = ngCameras().value(0, -1);
    QVERIFY(camera >= 0);
    m_fixture.window->monitorView()->cameraBox()->slotChangeCameraLayout(camera);
    for (const char *button : {"pCButtonNoCheckCur", "pCButtonAddTemp"}) {
        Operator hand;
        hand.willAnswer({Operator::password(QString())});
        Finger::tap(control(button));
        QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        QCOMPARE(hand.boxesSeen, QStringList {QStringLiteral("LoginBox")});
        QCOMPARE(cycle().runStatus(), int(DetectionCycle::Alarm));
    }
    QVERIFY(m_fixture.records.filter(text(Msg::AlarmClearMethod)).isEmpty());
    // The operator takes the part out; the door's re-check ends the alarm.
    m_fixture.machine->operatorTakesPart();
    QTRY_VERIFY_WITH_TIMEOUT(cycle().runStatus() != DetectionCycle::Alarm, kTimeoutMs);
}

// An alarm that comes while the engineer sets up another detection's regions takes the editor to
// the review of the alarm's own detection: its regions with their verdicts, the part's in red.
void TestAreaEditor::alarmDuringAreaSettingsIsReviewedOnItsDetection()
{
    openAreaSettings();
    // The product's regions on view; the part is found by the mould-cavity check.
    editor()->SlotChangeDetect(0);
    QCOMPARE(editor()->detection(), 0);
    m_fixture.machine->leavePartInMould();
    QTRY_COMPARE_WITH_TIMEOUT(cycle().runStatus(), int(DetectionCycle::Alarm), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(editor()->purpose(), DrawROIWidget::AlarmReview, kTimeoutMs);
    const int alarmDetection = cycle().currentDetection();
    QCOMPARE(alarmDetection, 1);
    QCOMPARE(editor()->detection(), alarmDetection);
    const QList<int> ng = ngCameras();
    QVERIFY(!ng.isEmpty());
    for (int camera : ng) {
        QCOMPARE(editor()->view(camera)->detection(), alarmDetection);
        bool redRegion = false;
        for (int k = 0; k < core(camera)->regions().regionCount(alarmDetection); ++k)
            redRegion = redRegion || !core(camera)->detector().regionOk(alarmDetection, k);
        QVERIFY(redRegion);
    }
    m_fixture.machine->operatorTakesPart();
    QTRY_VERIFY_WITH_TIMEOUT(cycle().runStatus() != DetectionCycle::Alarm, kTimeoutMs);
}

// Resampling takes new templates at the next checks and ends in the area check: the editor shows
// the new templates until the engineer finishes, and detection goes on with them.
void TestAreaEditor::resampleEndsInTheAreaCheck()
{
    Operator hand;
    hand.willAnswer({Operator::confirm(true)});
    Finger::tap(m_fixture.window->monitorView()->mainMenu()->button(Main_MenuBtnWidget::ReTrain));
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(cycle().cycleState(), int(DetectionCycle::Sampling));

    QTRY_VERIFY_WITH_TIMEOUT(editor()->isOpen(), kTimeoutMs);
    QCOMPARE(editor()->purpose(), DrawROIWidget::AreaCheck);
    QCOMPARE(editor()->source(), int(DrawROIWidget::TemplateSource));
    QCOMPARE(cycle().runStatus(), int(DetectionCycle::AreaCheck));
    QCOMPARE(m_fixture.window->monitorView()->displayMode(), 3);
    const int cycles = CycleCounters::instance().cycles[1];
    finish(false);
    QCOMPARE(cycle().cycleState(), int(DetectionCycle::Running));
    QVERIFY(cycle().runStatus() != DetectionCycle::AreaCheck);
    QTRY_VERIFY_WITH_TIMEOUT(CycleCounters::instance().cycles[1] > cycles, kTimeoutMs);
}

int main(int argc, char *argv[])
{
    MApplication application(argc, argv);
    TestAreaEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_areaeditor.moc"

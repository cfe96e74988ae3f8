// First: it sets how QtTest delivers touches.
#include "base/messagecatalogue.h"
#include "cycle/customprocess.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parametermanager.h"
#include "ui/diveduradi.h"
#include "ui/settings/customionamedialog.h"
#include "ui/settings/inputoutputparamwidget.h"
#include "ui/settings/iocheckcombo.h"
#include "ui/settings/iodialog.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <functional>

namespace {

constexpr int kTimeoutMs = 30000;
const QString kCheckConnection = QStringLiteral("customprocessdialogs-check");

// Every signal named after its own vocabulary entry, so that the names tell the signals apart.
const QList<int> kNames {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The process each test starts from, as the dialog itself would have saved it: two detections,
// the first in order on input 0 cutting the ejector permit (output 1) for itself, the second on
// input 4 cutting the clamp permit (output 0). The steps beyond the count are new steps on the
// second step's input, as the dialog lists no input before it.
int baselineCount()
{
    return 2;
}

QList<DetectInfo> baselineInfos()
{
    QList<DetectInfo> infos = CustomProcess::defaultInfos();
    infos[0].isInOrder = true;
    infos[0].outputs = {1};
    infos[0].outputType = OutputType::CutSelf;
    for (int step = 1; step < infos.size(); ++step)
        infos[step].trigSignal = 4;
    infos[1].outputs = {0};
    return infos;
}

QString storedText()
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheckConnection);
        db.setDatabaseName(ParameterManager::parameterFile());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select value from sysparam where name=?"));
            query.addBindValue(CustomProcess::rowName());
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return value;
}

bool storeText(const QString &text)
{
    bool stored = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheckConnection);
        db.setDatabaseName(ParameterManager::parameterFile());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("update sysparam set value=? where name=?"));
            query.addBindValue(text);
            query.addBindValue(CustomProcess::rowName());
            stored = query.exec() && query.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase(kCheckConnection);
    return stored;
}

QJsonObject storedProcess()
{
    return QJsonDocument::fromJson(storedText().toUtf8()).object();
}

QJsonArray toJson(const QList<int> &values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

// The steps as the stored text holds them.
QJsonArray toJson(const QList<DetectInfo> &infos)
{
    QJsonArray array;
    for (const DetectInfo &info : infos) {
        array.append(QJsonObject {{QStringLiteral("detectIndex"), info.detectIndex},
                                  {QStringLiteral("trigSignal"), info.trigSignal},
                                  {QStringLiteral("isInOrder"), info.isInOrder},
                                  {QStringLiteral("outputs"), toJson(info.outputs)},
                                  {QStringLiteral("outputType"), int(info.outputType)}});
    }
    return array;
}

QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A tap on the tick of a box, where a finger ticks it whatever the label's length.
void tick(QAbstractButton *box)
{
    Finger::tap(box, QPoint(10, box->height() / 2));
}

QCheckBox *outputBox(IOCheckComBO *row, int output)
{
    for (QCheckBox *box : row->outputBoxes()) {
        if (box->property("myNO").toInt() == output)
            return box;
    }
    return nullptr;
}

void choose(QComboBox *box, int data)
{
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("%1 is not listed").arg(data)));
    box->setCurrentIndex(index);
}

void chooseKind(QComboBox *box, OutputType kind)
{
    const int index = box->findData(QVariant::fromValue(kind));
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
}

QList<int> itemData(QComboBox *box)
{
    QList<int> data;
    for (int item = 0; item < box->count(); ++item)
        data << box->itemData(item).toInt();
    return data;
}

// The outputs of the row's boxes that are shown (visible to the dialog), in box order; with
// usableOnly, only those that can be ticked.
QList<int> shownOutputs(IOCheckComBO *row, bool usableOnly = false)
{
    QList<int> outputs;
    for (QCheckBox *box : row->outputBoxes()) {
        if (box->isVisibleTo(row) && (!usableOnly || box->isEnabled()))
            outputs << box->property("myNO").toInt();
    }
    return outputs;
}

using StepEdit = std::function<void(IODialog *)>;
using Expectation = std::function<void(int &count, QList<DetectInfo> &infos)>;

} // namespace

Q_DECLARE_METATYPE(StepEdit)
Q_DECLARE_METATYPE(Expectation)

// The custom process's two dialogs, opened from the settings' IO page in the whole monitor, and
// what they leave in "PARAM.db".
class TestCustomProcessDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void buttonsOpenTheirDialogs_data();
    void buttonsOpenTheirDialogs();
    void confirmedStepsAreStored_data();
    void confirmedStepsAreStored();
    void confirmingWithoutChangesAsksNothing();
    void refusedStepsAreNotStored_data();
    void refusedStepsAreNotStored();
    void rowsReportWhatChanged_data();
    void rowsReportWhatChanged();
    void triggersFollowThePreviousStep_data();
    void triggersFollowThePreviousStep();
    void outputsKeepTheStepsApart_data();
    void outputsKeepTheStepsApart();
    void countShowsItsRowsAndBoxes_data();
    void countShowsItsRowsAndBoxes();
    void resetStartsEveryStepAnew();
    void aLargerStoredCountStays();
    void confirmedNamesAreStored_data();
    void confirmedNamesAreStored();
    void namesOfARefusedProcessAreNotStored();

private:
    CustomProcess &process() const { return CustomProcess::instance(); }
    SystemParamDialog *settings() const { return m_fixture.window->settingsDialog(); }
    // Taps the IO page's button and waits for the dialog it opens.
    CustomProcessDialog *openFrom(const QString &buttonName);
    IODialog *openSteps();
    CustomIONameDialog *openNames();
    // Taps the confirm button and answers the save question with answer.
    void confirm(bool answer);

    MonitorWindow m_fixture;
    Operator m_operator;
    QPointer<CustomProcessDialog> m_dialog;
    QString m_storedBefore;
};

void TestCustomProcessDialogs::initTestCase()
{
    m_fixture.start();
    if (QTest::currentTestFailed())
        return;
    m_fixture.window->SlotSystemPara();
    QTRY_VERIFY_WITH_TIMEOUT(settings() && settings()->isVisible(), kTimeoutMs);
    InputOutputParamWidget *page = settings()->inputOutputPage();
    settings()->tabWidget()->setCurrentWidget(page);
    // Multiple detections: the function that shows the two buttons.
    page->findChild<QComboBox *>(QStringLiteral("detectionModeSetting"))->setCurrentIndex(3);
}

void TestCustomProcessDialogs::cleanupTestCase()
{
    if (settings())
        settings()->done(QDialog::Rejected);
    QTRY_VERIFY_WITH_TIMEOUT(!settings(), kTimeoutMs);
    m_fixture.machine.reset();
    m_fixture.window.reset();
    m_fixture.monitor.reset();
}

void TestCustomProcessDialogs::init()
{
    process().setNameIndexs(kNames, kNames);
    process().setSteps(baselineCount(), baselineInfos());
    QString error;
    QVERIFY2(m_fixture.monitor->storeCustomProcess(&error), qPrintable(error));
    m_storedBefore = storedText();
    QVERIFY(!m_storedBefore.isEmpty());
    m_fixture.records.clear();
    m_operator.willAnswer({});
    m_operator.questions.clear();
}

void TestCustomProcessDialogs::cleanup()
{
    m_fixture.closeWarnings();
    if (m_dialog)
        m_dialog->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kTimeoutMs);
}

CustomProcessDialog *TestCustomProcessDialogs::openFrom(const QString &buttonName)
{
    auto *button = settings()->inputOutputPage()->findChild<QPushButton *>(buttonName);
    if (!button || !button->isVisible())
        return nullptr;
    Finger::tap(button);
    m_dialog = qobject_cast<CustomProcessDialog *>(QApplication::activeModalWidget());
    if (m_dialog && !QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    return m_dialog;
}

IODialog *TestCustomProcessDialogs::openSteps()
{
    return qobject_cast<IODialog *>(openFrom(QStringLiteral("pCButtonCustomDetect")));
}

CustomIONameDialog *TestCustomProcessDialogs::openNames()
{
    return qobject_cast<CustomIONameDialog *>(openFrom(QStringLiteral("pCButtonCustomIOName")));
}

void TestCustomProcessDialogs::confirm(bool answer)
{
    m_operator.willAnswer({Operator::confirm(answer)});
    Finger::tap(m_dialog->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kTimeoutMs);
    QVERIFY(m_operator.allAnswered());
    QCOMPARE(m_operator.questions, QStringList {QObject::tr("是否要保存参数")});
}

void TestCustomProcessDialogs::buttonsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("IO settings") << "pCButtonCustomDetect"
                                 << "IODialog";
    QTest::newRow("IO names") << "pCButtonCustomIOName"
                              << "CustomIONameDialog";
}

// Each button opens its dialog over the settings, which take no touch until it is closed.
void TestCustomProcessDialogs::buttonsOpenTheirDialogs()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, dialogClass);
    CustomProcessDialog *dialog = openFrom(buttonName);
    QVERIFY(dialog);
    QCOMPARE(dialog->metaObject()->className(), dialogClass);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    const QPoint offCentre =
            dialog->frameGeometry().center() - settings()->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(dialog->confirmButton()->text(), ::text(Msg::Confirm));
    // For the eye of whoever changes a dialog.
    dialog->grab().save(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/%1.png").arg(dialogClass.toLower()));
}

void TestCustomProcessDialogs::confirmedStepsAreStored_data()
{
    QTest::addColumn<StepEdit>("edit");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Expectation>("expected");

    QTest::newRow("second step armed by another input")
            << StepEdit([](IODialog *dialog) { choose(dialog->rows().at(1)->triggerBox(), 5); })
            << true << Expectation([](int &, QList<DetectInfo> &infos) {
                   // The steps after it list no input before it.
                   for (int step = 1; step < infos.size(); ++step)
                       infos[step].trigSignal = 5;
               });
    QTest::newRow("first step cuts on NG") << StepEdit([](IODialog *dialog) {
        chooseKind(dialog->rows().at(0)->outputTypeBox(), OutputType::CutOnNg);
    }) << true << Expectation([](int &, QList<DetectInfo> &infos) {
        infos[0].outputType = OutputType::CutOnNg;
    });
    QTest::newRow("first step no longer in order")
            << StepEdit([](IODialog *dialog) { tick(dialog->rows().at(0)->inOrderBox()); }) << true
            << Expectation([](int &, QList<DetectInfo> &infos) { infos[0].isInOrder = false; });
    QTest::newRow("a third detection takes over the clamp permit")
            << StepEdit([](IODialog *dialog) {
                   choose(dialog->countBox(), 3);
                   tick(outputBox(dialog->rows().at(1), 0));
                   tick(outputBox(dialog->rows().at(1), 3));
                   tick(outputBox(dialog->rows().at(2), 0));
               })
            << true << Expectation([](int &count, QList<DetectInfo> &infos) {
                   count = 3;
                   infos[1].outputs = {3};
                   infos[2].outputs = {0};
               });
    QTest::newRow("declined") << StepEdit([](IODialog *dialog) {
        choose(dialog->rows().at(1)->triggerBox(), 5);
    }) << false << Expectation([](int &, QList<DetectInfo> &) {});
}

// What the operator changed reaches the running process and "PARAM.db" after his yes, with a
// line in the operation record; after his no, nothing changes.
void TestCustomProcessDialogs::confirmedStepsAreStored()
{
    QFETCH(StepEdit, edit);
    QFETCH(bool, answer);
    QFETCH(Expectation, expected);
    int count = baselineCount();
    QList<DetectInfo> infos = baselineInfos();
    expected(count, infos);

    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    edit(dialog);
    if (QTest::currentTestFailed())
        return;
    confirm(answer);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(process().detectCount(), count);
    QVERIFY(process().detectInfos() == infos);
    const QJsonObject stored = storedProcess();
    QCOMPARE(stored.value(QStringLiteral("detectCount")).toInt(), count);
    const QJsonArray storedInfos = stored.value(QStringLiteral("detectInfos")).toArray();
    QVERIFY2(storedInfos == toJson(infos), qPrintable(jsonText(storedInfos)));
    QCOMPARE(m_fixture.records.size(), answer ? 1 : 0);
    QVERIFY(m_fixture.warnings().isEmpty());
}

// The dialog's own copy of an unchanged process is the process: nothing to ask about.
void TestCustomProcessDialogs::confirmingWithoutChangesAsksNothing()
{
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    QCOMPARE(dialog->editedCount(), baselineCount());
    QVERIFY(dialog->editedInfos() == baselineInfos());
    Finger::tap(dialog->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kTimeoutMs);
    QVERIFY(m_operator.questions.isEmpty());
    QCOMPARE(storedText(), m_storedBefore);
    QVERIFY(m_fixture.records.isEmpty());
}

void TestCustomProcessDialogs::refusedStepsAreNotStored_data()
{
    QTest::addColumn<StepEdit>("edit");
    // Empty: the reason the process itself gives.
    QTest::addColumn<QString>("warning");

    QTest::newRow("clamp permit unticked")
            << StepEdit([](IODialog *dialog) { tick(outputBox(dialog->rows().at(1), 0)); })
            << QObject::tr("最后一次检测未选择");
    QTest::newRow("clamp permit only on a step beyond the count") << StepEdit([](IODialog *dialog) {
        choose(dialog->countBox(), 3);
        tick(outputBox(dialog->rows().at(1), 0));
        tick(outputBox(dialog->rows().at(2), 0));
        QCOMPARE(dialog->editedInfos().at(2).outputs, QList<int> {0});
        choose(dialog->countBox(), 2);
        QVERIFY(dialog->editedInfos().at(2).outputs.isEmpty());
    }) << QObject::tr("最后一次检测未选择");
    QTest::newRow("the clamp permit's step cuts nothing") << StepEdit([](IODialog *dialog) {
        chooseKind(dialog->rows().at(1)->outputTypeBox(), OutputType::NoCut);
    }) << QString();
}

// A refusal is shown over the dialog, which stays open to be put right; nothing is asked or
// stored.
void TestCustomProcessDialogs::refusedStepsAreNotStored()
{
    QFETCH(StepEdit, edit);
    QFETCH(QString, warning);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    edit(dialog);
    if (QTest::currentTestFailed())
        return;
    if (warning.isEmpty()) {
        warning = CustomProcess::stepFault(dialog->editedCount(), dialog->editedInfos());
        QVERIFY(!warning.isEmpty());
    }
    Finger::tap(dialog->confirmButton());
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), QStringList {warning}, kTimeoutMs);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QVERIFY(m_operator.questions.isEmpty());
    QCOMPARE(storedText(), m_storedBefore);
    QVERIFY(process().detectInfos() == baselineInfos());
    QVERIFY(m_fixture.records.isEmpty());

    // The engineer may leave without putting it right.
    m_fixture.closeWarnings();
    Finger::tap(dialog->cancelButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kTimeoutMs);
    QVERIFY(m_operator.questions.isEmpty());
    QCOMPARE(storedText(), m_storedBefore);
}

void TestCustomProcessDialogs::rowsReportWhatChanged_data()
{
    QTest::addColumn<StepEdit>("edit");
    QTest::addColumn<int>("kind");
    QTest::newRow("in order") << StepEdit([](IODialog *dialog) {
        tick(dialog->rows().at(0)->inOrderBox());
    }) << int(IOCheckComBO::InOrderChange);
    QTest::newRow("trigger") << StepEdit([](IODialog *dialog) {
        choose(dialog->rows().at(0)->triggerBox(), 2);
    }) << int(IOCheckComBO::TriggerChange);
    QTest::newRow("outputs") << StepEdit([](IODialog *dialog) {
        tick(outputBox(dialog->rows().at(0), 1));
    }) << int(IOCheckComBO::OutputsChange);
    QTest::newRow("output kind") << StepEdit([](IODialog *dialog) {
        chooseKind(dialog->rows().at(0)->outputTypeBox(), OutputType::CutAll);
    }) << int(IOCheckComBO::OutputTypeChange);
}

// Each change of a row is reported once, with its kind, and the dialog's copy follows it; the
// other rows report nothing when the dialog adjusts them.
void TestCustomProcessDialogs::rowsReportWhatChanged()
{
    QFETCH(StepEdit, edit);
    QFETCH(int, kind);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    QSignalSpy first(dialog->rows().at(0), &IOCheckComBO::sigValueChange);
    QSignalSpy second(dialog->rows().at(1), &IOCheckComBO::sigValueChange);
    edit(dialog);
    QCOMPARE(first.count(), 1);
    QCOMPARE(first.at(0).at(0).toInt(), kind);
    QCOMPARE(second.count(), 0);
    QVERIFY(dialog->editedInfos().at(0) == dialog->rows().at(0)->info());
    QVERIFY(dialog->editedInfos().at(0) != baselineInfos().at(0));
}

void TestCustomProcessDialogs::triggersFollowThePreviousStep_data()
{
    QTest::addColumn<QList<int>>("inputNames");
    QTest::addColumn<int>("firstTrigger");
    QTest::addColumn<QList<int>>("firstListed");
    QTest::addColumn<QList<int>>("secondListed");
    QTest::addColumn<int>("secondTrigger");

    QList<int> twoDoors = kNames;
    twoDoors[3] = 1;
    QTest::newRow("from input 0, the safety door left out")
            << kNames << 0 << QList<int> {0, 2, 3, 4, 5, 6, 7} << QList<int> {0, 2, 3, 4, 5, 6, 7}
            << 4;
    QTest::newRow("from the previous step's input")
            << kNames << 2 << QList<int> {0, 2, 3, 4, 5, 6, 7} << QList<int> {2, 3, 4, 5, 6, 7}
            << 4;
    QTest::newRow("another input named safety door left out too")
            << twoDoors << 2 << QList<int> {0, 2, 4, 5, 6, 7} << QList<int> {2, 4, 5, 6, 7} << 4;
    QTest::newRow("a trigger no longer listed gives way to the first")
            << kNames << 6 << QList<int> {0, 2, 3, 4, 5, 6, 7} << QList<int> {6, 7} << 6;
}

void TestCustomProcessDialogs::triggersFollowThePreviousStep()
{
    QFETCH(QList<int>, inputNames);
    QFETCH(int, firstTrigger);
    QFETCH(QList<int>, firstListed);
    QFETCH(QList<int>, secondListed);
    QFETCH(int, secondTrigger);
    process().setNameIndexs(inputNames, kNames);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    choose(dialog->rows().at(0)->triggerBox(), firstTrigger);

    ComboBox *second = dialog->rows().at(1)->triggerBox();
    QCOMPARE(itemData(dialog->rows().at(0)->triggerBox()), firstListed);
    QCOMPARE(itemData(second), secondListed);
    for (int item = 0; item < second->count(); ++item)
        QCOMPARE(second->itemText(item), process().inputNameOf(secondListed.at(item)));
    QCOMPARE(second->currentData().toInt(), secondTrigger);
    QCOMPARE(dialog->editedInfos().at(0).trigSignal, firstTrigger);
    QCOMPARE(dialog->editedInfos().at(1).trigSignal, secondTrigger);
    // The hidden steps follow as well, so that a larger count starts from a valid order.
    QCOMPARE(itemData(dialog->rows().at(2)->triggerBox()).first(), secondTrigger);
}

void TestCustomProcessDialogs::outputsKeepTheStepsApart_data()
{
    QTest::addColumn<QList<QPair<int, int>>>("ticks");
    QTest::addColumn<QList<QList<int>>>("usable");

    // Four detections: boxes for outputs 1, 3 and 4, then the clamp permit's.
    QTest::newRow("a step's output") << QList<QPair<int, int>> {{1, 3}}
                                     << QList<QList<int>> {{1}, {1, 3, 4, 0}, {4, 0}, {4, 0}};
    QTest::newRow("the clamp permit to the last step")
            << QList<QPair<int, int>> {{1, 3}, {3, 0}}
            << QList<QList<int>> {{1}, {1, 3, 4}, {4}, {4, 0}};
    QTest::newRow("an output given back")
            << QList<QPair<int, int>> {{1, 3}, {3, 0}, {1, 3}}
            << QList<QList<int>> {{1, 3, 4}, {1, 3, 4}, {1, 3, 4}, {1, 3, 4, 0}};
}

// A step can tick only boxes after those of the steps before it and before those of the steps
// after it, so the clamp permit goes to the last step that drives outputs.
void TestCustomProcessDialogs::outputsKeepTheStepsApart()
{
    using Tick = QPair<int, int>;
    QFETCH(QList<Tick>, ticks);
    QFETCH(QList<QList<int>>, usable);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    Finger::tap(dialog->resetButton());
    for (const Tick &step : ticks) {
        QCheckBox *box = outputBox(dialog->rows().at(step.first), step.second);
        QVERIFY(box && box->isEnabled());
        tick(box);
    }
    for (int row = 0; row < usable.size(); ++row)
        QCOMPARE(shownOutputs(dialog->rows().at(row), true), usable.at(row));
}

void TestCustomProcessDialogs::countShowsItsRowsAndBoxes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QList<int>>("firstOutputs");
    QTest::addColumn<QList<int>>("fourthOutputs");

    QTest::newRow("two") << 2 << QList<int> {1, 0} << QList<int> {} << QList<int> {};
    QTest::newRow("three") << 3 << QList<int> {1, 3, 0} << QList<int> {} << QList<int> {};
    QTest::newRow("four") << 4 << QList<int> {1, 3, 4, 0} << QList<int> {4} << QList<int> {0};
}

// The count shows as many steps, each with one output box per step; what a smaller count hides
// is cleared, so that no hidden box or step drives an output.
void TestCustomProcessDialogs::countShowsItsRowsAndBoxes()
{
    QFETCH(int, count);
    QFETCH(QList<int>, boxes);
    QFETCH(QList<int>, firstOutputs);
    QFETCH(QList<int>, fourthOutputs);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    Finger::tap(dialog->resetButton());
    tick(outputBox(dialog->rows().at(0), 4));
    tick(outputBox(dialog->rows().at(3), 0));
    choose(dialog->countBox(), count);

    QCOMPARE(dialog->editedCount(), count);
    for (IOCheckComBO *row : dialog->rows()) {
        QCOMPARE(row->isVisibleTo(dialog), row->row() < count);
        QCOMPARE(shownOutputs(row), boxes);
    }
    QCOMPARE(dialog->editedInfos().at(0).outputs, firstOutputs);
    QCOMPARE(dialog->editedInfos().at(3).outputs, fourthOutputs);
}

void TestCustomProcessDialogs::resetStartsEveryStepAnew()
{
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    // The first step's ejector permit holds the second step's box back.
    QVERIFY(!outputBox(dialog->rows().at(1), 1)->isEnabled());
    Finger::tap(dialog->resetButton());

    QCOMPARE(dialog->countBox()->currentData().toInt(), 4);
    QCOMPARE(dialog->editedCount(), 4);
    QVERIFY(dialog->editedInfos() == CustomProcess::defaultInfos());
    for (IOCheckComBO *row : dialog->rows()) {
        QCOMPARE(row->isVisibleTo(dialog), row->row() < 4);
        QVERIFY(!row->inOrderBox()->isChecked());
        QCOMPARE(row->triggerBox()->currentData().toInt(), 0);
        QCOMPARE(row->outputTypeBox()->currentData().value<OutputType>(), OutputType::CutAll);
        for (QCheckBox *box : row->outputBoxes()) {
            QVERIFY(!box->isChecked());
            QVERIFY(box->isEnabled());
        }
    }
}

// The selector offers two to four detections; a process set up for more is shown as it is and
// kept.
void TestCustomProcessDialogs::aLargerStoredCountStays()
{
    QList<DetectInfo> infos = CustomProcess::defaultInfos();
    infos[5].outputs = {0};
    process().setSteps(6, infos);
    IODialog *dialog = openSteps();
    QVERIFY(dialog);
    QCOMPARE(dialog->countBox()->currentText(), QObject::tr("%1次检测").arg(6));
    for (IOCheckComBO *row : dialog->rows()) {
        QCOMPARE(row->isVisibleTo(dialog), row->row() < 6);
        QCOMPARE(shownOutputs(row), (QList<int> {1, 3, 4, 5, 6, 0}));
    }
    Finger::tap(dialog->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kTimeoutMs);
    QVERIFY(m_operator.questions.isEmpty());
    QCOMPARE(process().detectCount(), 6);
}

void TestCustomProcessDialogs::confirmedNamesAreStored_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Each signal but the safety door and the alarm takes a name from the vocabulary.
void TestCustomProcessDialogs::confirmedNamesAreStored()
{
    QFETCH(bool, answer);
    CustomIONameDialog *dialog = openNames();
    QVERIFY(dialog);
    for (int signal = 0; signal < CustomProcess::kSignals; ++signal) {
        QCOMPARE(dialog->inputBox(signal)->isVisibleTo(dialog), signal != 1);
        QCOMPARE(dialog->outputBox(signal)->isVisibleTo(dialog), signal != 2);
        QCOMPARE(dialog->inputBox(signal)->count(), process().inputVocabulary().size());
    }
    dialog->inputBox(3)->setCurrentIndex(10);
    dialog->outputBox(4)->setCurrentIndex(14);
    confirm(answer);
    if (QTest::currentTestFailed())
        return;

    QList<int> inputs = kNames;
    QList<int> outputs = kNames;
    if (answer) {
        inputs[3] = 10;
        outputs[4] = 14;
    }
    QCOMPARE(process().inputNameIndexs(), inputs);
    QCOMPARE(process().outputNameIndexs(), outputs);
    const QJsonObject stored = storedProcess();
    QCOMPARE(stored.value(QStringLiteral("inputNameIndexs")).toArray(), toJson(inputs));
    QCOMPARE(stored.value(QStringLiteral("outputNameIndexs")).toArray(), toJson(outputs));
    QCOMPARE(m_fixture.records.size(), answer ? 1 : 0);
}

// A stored process that was refused stays in "PARAM.db" for repair; the names cannot be stored
// over it, and the operator is told.
void TestCustomProcessDialogs::namesOfARefusedProcessAreNotStored()
{
    const QString broken = QStringLiteral("{\"detectCount\": ");
    QVERIFY(storeText(broken));
    MouldMonitor::loadCustomProcess(ParameterManager::instance());
    QVERIFY(!process().usable());
    const QList<int> names = process().inputNameIndexs();
    CustomIONameDialog *dialog = openNames();
    QVERIFY(dialog);
    dialog->inputBox(3)->setCurrentIndex(10);
    confirm(true);
    if (QTest::currentTestFailed())
        return;

    const QStringList warnings = m_fixture.warnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QObject::tr("IO设置没有保存：%1").arg(QString())),
             qPrintable(warnings.first()));
    QCOMPARE(storedText(), broken);
    QVERIFY(m_fixture.records.isEmpty());
    // What runs is what is stored: the name that was not stored is not in use either.
    QCOMPARE(process().inputNameIndexs(), names);
    QVERIFY(!process().usable());
}

QTEST_MAIN(TestCustomProcessDialogs)
#include "tst_customprocessdialogs.moc"

/*
 * Tests the CustomProcess singleton on its own, against a real PARAM.db in a temporary data
 * folder. Steps are written in a short text form, turned into DetectInfo lists by step() and
 * steps(), stored as the process row's JSON by install(), and loaded back. Each test then calls
 * trigger, advance and the output queries and compares the results with expected strings built by
 * written(). The process is shared by every test, so each install replaces whatever an earlier
 * test left behind.
 */
#include "base/database.h"
#include "base/globals.h"
#include "cycle/customprocess.h"
#include "params/systemparameters.h"
#include "tests/params/datafolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A step written as "TRIGGER[o] TYPE OUTPUTS": trigger input, "o" for in order, the output
// kind (none, all, self, ng) and the outputs separated by commas, e.g. "0o self 3".
DetectInfo step(int detectIndex, const QString &text)
{
    // Missing words read as empty, so a text without outputs, like "7 none", gives an empty
    // outputs list.
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    DetectInfo info;
    info.detectIndex = detectIndex;
    // "0o" gives isInOrder true, then trigSignal 0 once the 'o' is removed; "4" gives a free step
    // on input 4.
    info.isInOrder = words.value(0).endsWith('o');
    info.trigSignal = QString(words.value(0)).remove('o').toInt();
    const QStringList kinds {"none", "all", "self", "ng"};
    // The kind's position in the list is the OutputType value, e.g. "self" gives 2; an unknown
    // word gives -1.
    info.outputType = OutputType(kinds.indexOf(words.value(1)));
    for (const QString &output : words.value(2).split(',', Qt::SkipEmptyParts))
        info.outputs << output.toInt();
    return info;
}

QList<DetectInfo> steps(const QStringList &texts)
{
    // Starting from the defaults keeps the list at its full length; texts replace the first
    // entries, each with its position as detectIndex, so there must be no more texts than default
    // entries.
    QList<DetectInfo> infos = CustomProcess::defaultInfos();
    for (int i = 0; i < texts.size(); ++i)
        infos[i] = step(i, texts.at(i));
    return infos;
}

// Actions written as "3+ 0-": output 3 withheld, output 0 released.
QString written(const QList<OutputAction> &actions)
{
    QStringList words;
    for (const OutputAction &action : actions)
        words << QString::number(action.output) + (action.withheld ? '+' : '-');
    return words.join(' ');
}

QString storedText()
{
    return rowValue(CustomProcess::rowName());
}

} // namespace

// The custom IO process on its own: sequencing and output actions, and its row in a real
// parameter database.
class TestCustomProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sequences_data();
    void sequences();
    void outputActionsPerKind_data();
    void outputActionsPerKind();
    void refusesBadStoredProcesses_data();
    void refusesBadStoredProcesses();
    void readsWhatItStores();
    void missingRowGetsTheDefaults();
    void followsTheSettings();

private:
    // Every test shares this instance, so settings and armed steps carry over unless a test
    // reinstalls them.
    CustomProcess &process() { return CustomProcess::instance(); }
    // Stores and loads the process; false when it was refused.
    bool install(int count, const QList<DetectInfo> &infos, const QList<int> &nouse = {});
    QSqlDatabase database() { return Database::open(QStringLiteral("PARAM.db")); }

    // Holds PARAM.db for the whole run; it is dropped only after the database is closed.
    std::unique_ptr<DataFolder> m_folder;
};

void TestCustomProcess::initTestCase()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
}

void TestCustomProcess::init()
{
    // The singleton keeps the requested trigger between tests, so each test starts from -1.
    process().setRequestedTrigger(-1);
}

void TestCustomProcess::cleanupTestCase()
{
    // The connection is closed before the folder holding its file goes away.
    Database::close(QStringLiteral("PARAM.db"));
    m_folder.reset();
}

bool TestCustomProcess::install(int count, const QList<DetectInfo> &infos, const QList<int> &nouse)
{
    // Each step becomes an object with the keys of the stored row; outputType is written as its
    // integer value.
    QJsonArray elements;
    for (const DetectInfo &info : infos) {
        QJsonArray outputs;
        for (int output : info.outputs)
            outputs << output;
        elements << QJsonObject {{"detectIndex", info.detectIndex},
                                 {"trigSignal", info.trigSignal},
                                 {"isInOrder", info.isInOrder},
                                 {"outputs", outputs},
                                 {"outputType", int(info.outputType)}};
    }
    QJsonArray unused;
    for (int index : nouse)
        unused << index;
    const QJsonObject object {
            {"detectCount", count}, {"detectInfos", elements}, {"nouseProcessIndex", unused}};
    // The connection is closed before setRow writes the row; database() opens it again for load.
    Database::close(QStringLiteral("PARAM.db"));
    if (!setRow(CustomProcess::rowName(),
                QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))))
        return false;
    // The result is load's: false when the text is refused, with the reason in refusal().
    return process().load(database());
}

// A sequence of events, each checked against what the process does: "trigger N" (armed or
// not, then the armed steps by detection), "start" (the start's actions), "ok" (the first armed
// step's OK actions, then advance), "ng" (its NG actions; nothing advances).
void TestCustomProcess::sequences_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("configuration");
    QTest::addColumn<QList<int>>("nouse");
    QTest::addColumn<QStringList>("events");

    // Both steps wait on input 0 in order, so trigger 0 arms both. Start withholds step 0's own
    // output 3, and ok releases it and advances. The next trigger 0 arms only step 1.
    QTest::newRow("in-order steps on one input are armed together")
            << 2 << QStringList {"0o self 3", "0o all 0"} << QList<int> {}
            << QStringList {"trigger 0 -> armed 0 1", "start -> 3+", "ok -> 3-",
                            "trigger 0 -> armed 1",   "start -> 0+", "ok -> 0-",
                            "trigger 0 -> armed 0 1"};
    // Step 1 is free, so input 4 arms it first. Step 2 on the same input waits until step 0 has
    // run.
    QTest::newRow("an in-order step waits for the one before it")
            << 3 << QStringList {"0o all 1", "4 self 3", "4o all 0"} << QList<int> {}
            << QStringList {"trigger 4 -> armed 1", "start -> 3+",    "ok -> 3-",
                            "trigger 0 -> armed 0", "start -> 1+ 0+", "ok -> 1-",
                            "trigger 4 -> armed 2", "start -> 0+",    "ok -> 0-",
                            "trigger 4 -> armed 1"};
    // Input 2 arms nothing while step 0 is pending. With step 0 armed, trigger 2 returns false and
    // step 0 stays active. NG advances nothing, so input 0 re-arms step 0.
    QTest::newRow("while a step is armed only its input counts")
            << 2 << QStringList {"0o all 1", "2o all 0"} << QList<int> {}
            << QStringList {"trigger 2 -> none",
                            "trigger 0 -> armed 0",
                            "trigger 2 -> none 0",
                            "trigger 0 -> armed 0",
                            "ng -> ",
                            "trigger 0 -> armed 0"};
    // With step 0 unused, input 0 arms free step 1 alone, and step 2 follows at once on input 2.
    QTest::newRow("a switched-off step leaves the order but not the free steps")
            << 3 << QStringList {"0o all 1", "0 self 3", "2o all 0"} << QList<int> {0}
            << QStringList {"trigger 0 -> armed 1", "ok -> 3-", "trigger 2 -> armed 2", "ok -> 0-",
                            "trigger 2 -> armed 2"};
}

void TestCustomProcess::sequences()
{
    QFETCH(int, count);
    QFETCH(QStringList, configuration);
    QFETCH(QList<int>, nouse);
    QFETCH(QStringList, events);
    QVERIFY2(install(count, steps(configuration), nouse), qPrintable(process().refusal()));

    for (const QString &event : events) {
        // The text before the arrow is the action; the rebuilt string is compared with the whole
        // event, so an empty result gives "ng -> ".
        const QString action = event.section(" -> ", 0, 0);
        QString seen;
        if (action.startsWith("trigger")) {
            // The trigger's result comes first, followed by the detectIndex of each active
            // detection.
            seen = process().trigger(action.section(' ', 1).toInt()) ? "armed" : "none";
            for (const DetectInfo &info : process().activeDetections())
                seen += ' ' + QString::number(info.detectIndex);
        } else if (action == "start") {
            seen = written(process().startOutputs());
        } else if (action == "ok") {
            seen = written(process().okOutputs(process().firstArmed()));
            // OK actions are read before advancing; NG never advances.
            process().advance();
        } else if (action == "ng") {
            seen = written(process().ngOutputs(process().firstArmed()));
        }
        QCOMPARE(action + " -> " + seen, event);
    }
}

// What each kind of step drives, armed alone with outputs 3 and 0 and a later pending step
// with output 5.
void TestCustomProcess::outputActionsPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("ng");

    QTest::newRow("no cut") << "none"
                            << ""
                            << ""
                            << ""
                            << "";
    // Output 0 appears twice because both the first step and the pending later step drive it.
    QTest::newRow("cut all") << "all"
                             << "3+ 0+ 5+ 0+"
                             << ""
                             << "3- 0-"
                             << "";
    QTest::newRow("cut self") << "self"
                              << "3+ 0+"
                              << "3+ 0+"
                              << "3- 0-"
                              << "";
    QTest::newRow("cut on NG") << "ng"
                               << ""
                               << ""
                               << "3- 0-"
                               << "3+ 0+";
}

void TestCustomProcess::outputActionsPerKind()
{
    QFETCH(QString, kind);
    // The later step drives the clamp too, so that every kind of first step may run.
    QVERIFY2(install(2, steps({"0o " + kind + " 3,0", "2o all 5,0"})),
             qPrintable(process().refusal()));
    // Input 0 must arm step 0 for the queries below to read its actions.
    QVERIFY(process().trigger(0));
    const DetectInfo first = process().firstArmed();
    QCOMPARE(first.detectIndex, 0);
    QTEST(written(process().startOutputs()), "start");
    QTEST(written(process().directOutputs(process().infoAt(0))), "direct");
    QTEST(written(process().okOutputs(first)), "ok");
    QTEST(written(process().ngOutputs(first)), "ng");
}

void TestCustomProcess::refusesBadStoredProcesses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");

    // The second step always drives the clamp, so each row's only fault is in its count or its
    // first step.
    const QString clamp = R"({"detectIndex": 1, "trigSignal": 2, "outputs": [0], "outputType": 1})";
    const auto process = [&clamp](const QString &count, const QString &first) {
        return QString(R"({"detectCount": %1, "detectInfos": [%2, %3]})").arg(count, first, clamp);
    };
    // Truncated text, so parsing fails before any field is read.
    QTest::newRow("malformed") << R"({"detectCount": 2, "detectInfos": [)"
                               << "JSON格式错误";
    QTest::newRow("not an object") << "[1, 2]"
                                   << "JSON文本不是一个对象";
    QTest::newRow("count 0") << process("0", R"({"detectIndex": 0})") << "检测次数0不在2~8之间";
    QTest::newRow("count 40") << process("40", R"({"detectIndex": 0})") << "检测次数40不在2~8之间";
    QTest::newRow("input 12") << process("2", R"({"detectIndex": 0, "trigSignal": 12})")
                              << "第1步的触发输入12不在0~9之间";
    QTest::newRow("output -1") << process("2", R"({"detectIndex": 0, "outputs": [3, -1]})")
                               << "第1步的输出-1不在0~9之间";
    QTest::newRow("detection used twice")
            << process("2", R"({"detectIndex": 1})") << "检测序号1被用了两次";
    QTest::newRow("detection 9") << process("2", R"({"detectIndex": 9})")
                                 << "第1步的检测序号9不在0~7之间";
    // The third, missing step is filled with a detection 0 entry, which clashes with the first
    // step.
    QTest::newRow("fewer steps than the count")
            << process("3", R"({"detectIndex": 0})") << "检测序号0被用了两次";
    // Output 0 appears only in a step of kind 0, which does not count as driving the clamp.
    QTest::newRow("no step drives the clamp")
            << R"({"detectCount": 2, "detectInfos": [{"detectIndex": 0, "outputs": [1]},
                  {"detectIndex": 1, "outputs": [0], "outputType": 0}]})"
            << "没有一步控制允许合模";
    QTest::newRow("text for a number") << process("2", R"({"detectIndex": 0, "trigSignal": "2"})")
                                       << "第1步的“trigSignal”无效";
    QTest::newRow("unknown output kind")
            << process("2", R"({"detectIndex": 0, "outputType": 7})") << "第1步的输出方式7不存在";
    QTest::newRow("count as text") << R"({"detectCount": "3"})"
                                   << "“detectCount”的值无效";
}

void TestCustomProcess::refusesBadStoredProcesses()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    // A good process first, so that the refusal is seen to replace it.
    QVERIFY(install(2, steps({"0o self 1", "2o all 0"})));
    // The spy is connected after the good install, so only this load's refusal is counted.
    QSignalSpy changes(&process(), &CustomProcess::sigRefusalChanged);
    QVERIFY(setRow(CustomProcess::rowName(), text));

    QVERIFY(!process().load(database()));
    QVERIFY2(process().refusal().contains(refusal), qPrintable(process().refusal()));
    QCOMPARE(changes.count(), 1);
    // Nothing is armed by any input, and the stored text stays for the engineer.
    for (int input = 0; input < CustomProcess::kSignals; ++input)
        QVERIFY(!process().trigger(input));
    QString error;
    // A refused process will not save over the stored text, which the next lines read back
    // unchanged.
    QVERIFY(!process().save(database(), &error));
    QVERIFY(!error.isEmpty());
    Database::close(QStringLiteral("PARAM.db"));
    QCOMPARE(storedText(), text);

    // New steps from the dialog make it usable, and storable, again.
    process().setSteps(2, steps({"0o self 1", "2o all 0"}));
    QVERIFY(process().usable());
    QVERIFY(process().trigger(0));
    QVERIFY(process().save(database()));
}

void TestCustomProcess::readsWhatItStores()
{
    QVERIFY(install(2, steps({"0o self 1", "2o all 0"})));
    // Four steps with a free NG step and a "none" step; the rest stay defaults.
    const QList<DetectInfo> infos = steps({"0o self 1", "2 ng 3,4", "4o all 0", "7 none"});
    process().setSteps(4, infos);
    QList<int> inputs {0, 5, 7, 11};
    QList<int> outputs {0, 1, 9, 3};
    process().setNameIndexs(inputs, outputs);
    QVERIFY(process().save(database()));
    Database::close(QStringLiteral("PARAM.db"));

    const QJsonObject stored = QJsonDocument::fromJson(storedText().toUtf8()).object();
    QCOMPARE(stored.value("detectCount").toInt(), 4);
    // The stored list always holds every step, whatever the count.
    QCOMPARE(stored.value("detectInfos").toArray().size(), CustomProcess::kSteps);
    QCOMPARE(stored.value("detectInfos").toArray().at(1).toObject().value("outputs").toArray(),
             QJsonArray({3, 4}));

    // Different steps first, so a load that changed nothing would show.
    process().setSteps(2, steps({"1o self 1", "2o all 0"}));
    QVERIFY(process().load(database()));
    QCOMPARE(process().detectCount(), 4);
    QCOMPARE(process().detectInfos(), infos);
    // The safety door and the alarm keep their names whatever was stored.
    QCOMPARE(process().inputNameIndexs(), (QList<int> {0, 1, 7, 11, 0, 0, 0, 0, 0, 0}));
    // Stored 9 at index 2 comes back as 2, the alarm's name.
    QCOMPARE(process().outputNameIndexs(), (QList<int> {0, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(process().inputNameOf(3), QString("中子A进"));
    QCOMPARE(process().outputNameOf(2), process().alarmName());

    // A short list is filled up with entries of detection 0, which count only when the count
    // reaches them; a name index outside the vocabulary gives no name.
    QVERIFY(setRow(CustomProcess::rowName(),
                   R"({"detectCount": 2, "outputNameIndexs": [0, 1, 9, 40],
                       "detectInfos": [{"detectIndex": 0, "outputs": [0], "outputType": 1}, {"detectIndex": 1},
                                       {"detectIndex": 2}]})"));
    QVERIFY2(process().load(database()), qPrintable(process().refusal()));
    QCOMPARE(process().detectInfos().size(), CustomProcess::kSteps);
    for (int i = 3; i < CustomProcess::kSteps; ++i)
        QCOMPARE(process().infoAt(i).detectIndex, 0);
    // Index 2 is forced to 2 here too, though 9 was stored.
    QCOMPARE(process().outputNameIndexs().at(2), 2);
    QCOMPARE(process().outputNameOf(3), QString());
    // An index outside the list is a default entry.
    QCOMPARE(process().infoAt(8), DetectInfo {});
}

void TestCustomProcess::missingRowGetsTheDefaults()
{
    QVERIFY(deleteRow(CustomProcess::rowName()));
    // With no row, the load is refused even though it sets up the defaults.
    QVERIFY(!process().load(database()));
    // The defaults drive no output at all: the engineer has to set the steps before mode 3
    // can run.
    QCOMPARE(process().refusal(), QString("没有一步控制允许合模"));
    // The defaults were written back to the row, which the file's text shows once the connection
    // is closed.
    Database::close(QStringLiteral("PARAM.db"));
    const QJsonObject stored = QJsonDocument::fromJson(storedText().toUtf8()).object();
    QCOMPARE(stored.value("detectCount").toInt(), 2);
    const QJsonArray infos = stored.value("detectInfos").toArray();
    QCOMPARE(infos.size(), CustomProcess::kSteps);
    QCOMPARE(infos.at(7).toObject().value("detectIndex").toInt(), 7);
    QCOMPARE(infos.at(7).toObject().value("outputType").toInt(), int(OutputType::CutAll));
}

void TestCustomProcess::followsTheSettings()
{
    QVERIFY(install(3, steps({"0o self 1", "2o self 3", "4o all 0"})));
    SystemParameters before;
    before.productDetectionEnabled = 1;
    before.secondDetectionEnabled = 1;
    SystemParameters record = before;
    // Only the second detection changes from before to record, and every detectionEnabled flag is
    // cleared.
    record.secondDetectionEnabled = 0;
    record.detectionEnabled.fill(0);

    // The change from before to record switches step 1 off and reports a change; the same record
    // twice reports none.
    QVERIFY(process().followSwitchedOff(record, before));
    QCOMPARE(process().nouseProcessIndex(), QList<int> {1});
    QVERIFY(!process().followSwitchedOff(record, record));
    // Rebuilds the global detectionCount and the enabled flags from the process; step 1's flag
    // stays 0.
    process().applyDetectionSettings(record);
    QCOMPARE(detectionCount, 3);
    QCOMPARE(record.detectionEnabled, (SystemParameters::DetectionArray {1, 0, 1, 0, 0, 0, 0, 0}));
    // The switched-off step is left out of the order once the queue starts again.
    process().reset();
    QVERIFY(process().trigger(0));
    process().advance();
    QVERIFY(!process().trigger(2));
    QVERIFY(process().trigger(4));
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestCustomProcess)
#include "tst_customprocess.moc"

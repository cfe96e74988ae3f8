// mm-makedata as the demo runs it: a custom IO process given in a file puts the panel into
// detection mode 3 with the process stored; a process the monitor would refuse changes nothing
// and says why.

#include "base/globals.h"
#include "datafolder.h"
#include "params/parametermanager.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one mm-makedata run; exitCode stays -1 when the run does not finish within the wait,
// so a hung or unstarted tool fails every comparison against 0 or 1.
struct Run
{
    int exitCode = -1;
    QString errors;
};

// Runs the tool at the build-supplied MAKEDATA path with the given arguments, waits up to 60
// seconds and keeps only the exit code and standard error as UTF-8; standard output is dropped.
Run makedata(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(MAKEDATA), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Gives an empty array when the file cannot be opened, so an empty result also stands for a
// missing file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMakedata : public QObject
{
    Q_OBJECT

private slots:
    void customProcessPutsThePanelIntoModeThree();
    void refusedProcessChangesNothing_data();
    void refusedProcessChangesNothing();
};

// The demo's own process on a folder that ran the standard mode before, with the language in
// the same call.
void TestMakedata::customProcessPutsThePanelIntoModeThree()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The first run builds the standard folder; the second applies the custom process and language
    // to that same folder.
    QCOMPARE(makedata({folder.path()}).exitCode, 0);
    const Run run = makedata(
            {"--custom-process", QStringLiteral(DEMO_PROCESS), "--language", "1", folder.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    // rowValue and the parameter manager read from the current directory, so the test steps into
    // the folder, reads everything, closes the database and steps back before any check that could
    // return early.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const QString stored = rowValue(QStringLiteral("CustomProcess"));
    ParameterManager &manager = ParameterManager::instance();
    const bool ready = manager.initialize() == ParameterStatus::Ready;
    const SystemParameters live = manager.live();
    manager.closeParameterDatabase();
    QDir::setCurrent(previous);
    QVERIFY(ready);

    QCOMPARE(live.detectionMode, 3);
    QCOMPARE(live.productDetectionEnabled, 1);
    QCOMPARE(live.secondDetectionEnabled, 1);
    // The --language 1 given in the same call shows up in the global languageIndex once initialize
    // has run.
    QCOMPARE(languageIndex, 1);
    // The stored process must be the file's text byte for byte.
    QCOMPARE(stored, QString::fromUtf8(fileBytes(QStringLiteral(DEMO_PROCESS))));
}

void TestMakedata::refusedProcessChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");
    // A truncated object; only the substring "JSON" is required in the message.
    QTest::newRow("not JSON") << QByteArray(R"({"detectCount": 3,)") << "JSON";
    // 40 lies outside the allowed 2 to 8, and the message is built through tr and arg so it
    // matches the tool's own wording.
    QTest::newRow("too many detections")
            << QByteArray(R"({"detectCount": 40})")
            << QObject::tr("检测次数%1不在%2~%3之间").arg(40).arg(2).arg(8);
    QTest::newRow("no step drives the clamp") << QByteArray(R"({"detectCount": 2, "detectInfos": [
                   {"detectIndex": 0, "outputType": 1, "outputs": [1]},
                   {"detectIndex": 1, "trigSignal": 2, "outputType": 1, "outputs": [3]}]})")
                                              << QObject::tr("没有一步控制允许合模");
    // Empty text means no file is written below, so the tool meets a path that does not exist.
    QTest::newRow("missing file") << QByteArray() << "No such file";
}

// Checked before anything is written: neither the existing folder nor a new one is touched.
void TestMakedata::refusedProcessChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath("data");
    // The first run creates the data subfolder with its standard database, giving a baseline to
    // compare against.
    QCOMPARE(makedata({data}).exitCode, 0);
    const QByteArray before = fileBytes(data + "/PARAM.db");
    // A non-empty baseline keeps the final byte comparison from passing on two missing files.
    QVERIFY(!before.isEmpty());
    const QString process = folder.filePath("process.json");
    if (!text.isEmpty()) {
        QFile file(process);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Both an existing folder and one that does not exist yet must be refused the same way.
    for (const QString &target : {data, folder.filePath("new")}) {
        const Run run = makedata({"--custom-process", process, target});
        QCOMPARE(run.exitCode, 1);
        // Every refusal names the tool and the process file before the reason.
        QVERIFY2(run.errors.startsWith("mm-makedata: " + process + ": "), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(fault), qPrintable(run.errors));
    }
    QCOMPARE(fileBytes(data + "/PARAM.db"), before);
    QVERIFY(!QFileInfo::exists(folder.filePath("new")));
}

QTEST_GUILESS_MAIN(TestMakedata)
#include "tst_makedata.moc"

/*
 * Simulates power cuts on the operation record and the cycle counters. A child program,
 * POWERCUT_CHILD, writes numbered lines into a shared work folder and prints each number it has
 * committed; this test kills it at a random moment and checks what is left on disk. After each of
 * the 60 kills every record database and archive must pass an integrity check, every reported line
 * must be present and whole, and count.txt must hold one complete save. Each new child continues
 * numbering after the highest line found.
 */
#include "base/atomicfile.h"
#include "datafolder.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "recordtestsupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int kKills = 60;
// Exclusive upper bound of the random wait after "ready", in microseconds, so each kill lands
// within 40 ms of the child's first round.
constexpr int kLatestKillMicroseconds = 40000;

struct Run
{
    // True only when the child finished with a crash exit after the kill; false also when it never
    // printed "ready".
    bool killed = false;
    int lastCommitted = 0; // the highest number the child reported as committed
};

// Starts the child on folder, lets it run for a random time after its first round and kills it
// without warning.
Run runAndKill(const QString &folder, int first, QRandomGenerator &random)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(POWERCUT_CHILD), {folder, QString::number(first)});
    QByteArray output;
    Run run;
    // Reads until "ready" appears; 20 s without output ends the run with killed still false.
    while (!output.contains("ready")) {
        if (!child.waitForReadyRead(20000))
            return run;
        output += child.readAllStandardOutput();
    }
    // The random moment of the power cut.
    QThread::usleep(random.bounded(kLatestKillMicroseconds));
    child.kill();
    // A 20 s timeout or a normal exit, meaning the kill came too late, both leave killed false.
    run.killed = child.waitForFinished(20000) && child.exitStatus() == QProcess::CrashExit;
    output += child.readAllStandardOutput();
    for (const QByteArray &line : output.split('\n'))
        run.lastCommitted = std::max(run.lastCommitted, line.toInt());
    return run;
}

// The line numbers in a record file, with -1 for a line that is neither an automatic first
// line nor a whole numbered one.
QList<int> numbersIn(const QString &file)
{
    // Must match the whole text, embedded quotes and line break included, so a line cut short
    // gives -1.
    static const QRegularExpression numbered(
            QStringLiteral("^line (\\d+): it's \"quoted\"\nand broken$"));
    QList<int> numbers;
    for (const QString &text : recordTexts(file)) {
        // Automatic first lines carry no number and are left out.
        if (text == OperationRecord::firstLineText())
            continue;
        const QRegularExpressionMatch match = numbered.match(text);
        numbers << (match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return numbers;
}

} // namespace

class TestRecordPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void recordsCountersAndArchivesSurvive();
};

void TestRecordPowerCut::recordsCountersAndArchivesSurvive()
{
    // The seed is printed so a failing series of kill moments can be rerun from the same seed.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("Kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    WorkFolder folder;
    QVERIFY(folder.isValid());
    // Eighteen numbers, each followed by one space, and nothing else.
    static const QRegularExpression counterFile(QStringLiteral("^(\\d+ ){18}$"));

    int next = 1;
    int insideTransaction = 0;
    int betweenArchiveAndDay = 0;
    QHash<QString, QList<int>> archivedNumbers;
    for (int kill = 0; kill < kKills; ++kill) {
        const Run run = runAndKill(folder.path(), next, random);
        QVERIFY2(run.killed,
                 qPrintable(QStringLiteral("kill %1: the child did not run").arg(kill)));
        const QString at = QStringLiteral("kill %1").arg(kill);
        // A journal beside the record file means the kill landed during a record transaction.
        if (QFile::exists(OperationRecord::recordFile() + "-journal"))
            ++insideTransaction;
        const QString day =
                QString::fromUtf8(AtomicFile::read(OperationRecord::dayFile()).value_or(""));
        // The day file still names a day whose archive already exists: the kill fell after
        // archiving but before the day file was rewritten.
        if (QFile::exists(OperationRecord::archivedDayPath(day)))
            ++betweenArchiveAndDay;

        // Every database opens whole, as at the next start. An archived day never changes
        // again, so each is read once.
        QList<int> numbers;
        if (QFile::exists(OperationRecord::recordFile())) {
            QVERIFY2(integrityOk(OperationRecord::recordFile()), qPrintable(at));
            numbers = numbersIn(OperationRecord::recordFile());
        }
        // Numbers from all archives and the current file are pooled, since a committed line may
        // have moved into an archive.
        for (const QString &archived : OperationRecord::archivedDays()) {
            const QString path = OperationRecord::archivedDayPath(archived);
            if (!archivedNumbers.contains(path)) {
                QVERIFY2(integrityOk(path), qPrintable(at + ": " + archived));
                archivedNumbers.insert(path, numbersIn(path));
            }
            numbers += archivedNumbers.value(path);
        }

        // The counters are one whole save, the last or the one before.
        const QByteArray counters = AtomicFile::read(CycleCounters::fileName()).value_or("");
        QVERIFY2(counterFile.match(QString::fromLatin1(counters)).hasMatch(),
                 qPrintable(at + ": count.txt holds \"" + counters + '"'));
        const QList<QByteArray> values = counters.trimmed().split(' ');
        // All eighteen values equal, e.g. "57 57 ... 57 ", shows the save was not mixed from two
        // writes.
        QVERIFY2(values.count(values.first()) == values.size(), qPrintable(at + ": torn counters"));
        const int saved = values.first().toInt();
        // The counters may lag the last reported line by one: with lastCommitted 57, either 57 or
        // 56 passes.
        QVERIFY2(saved == run.lastCommitted || saved == run.lastCommitted - 1,
                 qPrintable(QStringLiteral("%1: counters at %2, last line %3")
                                    .arg(at)
                                    .arg(saved)
                                    .arg(run.lastCommitted)));

        // No committed line is lost or damaged.
        QVERIFY2(!numbers.contains(-1), qPrintable(at + ": a damaged line"));
        const QSet<int> found(numbers.cbegin(), numbers.cend());
        for (int number = 1; number <= run.lastCommitted; ++number)
            QVERIFY2(found.contains(number),
                     qPrintable(at + QStringLiteral(": line %1 lost").arg(number)));
        // The next child starts after the highest number found, which may exceed lastCommitted if
        // a line was committed but not yet reported.
        next = *std::max_element(found.cbegin(), found.cend()) + 1;
    }
    qInfo("%d kills; %d inside a record transaction, %d between archiving a day and starting the "
          "next; %d lines over %d archived days",
          kKills, insideTransaction, betweenArchiveAndDay, next - 1,
          int(OperationRecord::archivedDays().size()));
}

QTEST_GUILESS_MAIN(TestRecordPowerCut)
#include "tst_recordpowercut.moc"

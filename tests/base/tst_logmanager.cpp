/*
 * Tests LogManager in two ways: as the running singleton that takes over the process's glog
 * output, and through its static helpers archiveRunLogs, pruneFolder and limitFolderSize, each run
 * on a fresh temporary folder. initTestCase moves into a temporary working folder, writes
 * panel.ini with a 1 MB limit, fills the log folder and fixes Clock before it creates the
 * singleton, so start-up finds that state. The singleton tests rely on what the earlier ones left
 * behind, and cleanup resets Clock after every test.
 */
#include "base/clock.h"
#include "base/logmanager.h"

#include <QtTest>

namespace {

// The running manager holds its folder to 1 MB, which makes glog rotate at 1 MB too.
constexpr qint64 kRunningLimitBytes = 1024 * 1024;

// Creates a file of the given size whose modification time lies ageSeconds in the past.
void makeFile(const QString &path, int ageSeconds, int bytes = 1)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(bytes, 'x')), qint64(bytes));
    QVERIFY(file.flush());
    // The flush comes before the time is set, so a buffered write cannot move the modification
    // time afterwards.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
}

QStringList namesIn(const QString &folder)
{
    // Sorted by name with hidden files included, so comparisons see every entry in a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString readAll(const QString &folder, const QStringList &patterns)
{
    QString text;
    // A file that cannot be opened is skipped and adds nothing to the text.
    for (const QFileInfo &info : QDir(folder).entryInfoList(patterns, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += info.size();
    return total;
}

// The info files this process's glog has written, oldest first.
QStringList ownInfoFiles()
{
    // Matching on this process's pid leaves out info files written by any other process.
    return QDir(LogManager::logFolder())
            .entryList({QStringLiteral("log*.%1.log").arg(QCoreApplication::applicationPid())},
                       QDir::Files, QDir::Name);
}

} // namespace

class TestLogManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { Clock::reset(); }
    // The running manager, created once in initTestCase; these three run first and in order.
    void startUpArchivesAndHoldsTheFolderUnderItsLimit();
    void routesMessagesIntoTheCurrentInfoFile();
    void runningManagerRemovesRotatedFilesOverTheLimit();

    void archiveKeepsOnlyTheNewestRunLogPerSecond();
    void archiveNeverOverwritesAnEarlierArchive();
    void pruneKeepsTheNewestFiles_data();
    void pruneKeepsTheNewestFiles();
    void limitRemovesTheOldestFilesButNotTheCurrentOnes_data();
    void limitRemovesTheOldestFilesButNotTheCurrentOnes();

private:
    QTemporaryDir m_work;
};

void TestLogManager::initTestCase()
{
    QVERIFY(m_work.isValid());
    // panel.ini below is a relative path, so it is written inside m_work.
    QVERIFY(QDir::setCurrent(m_work.path()));
    const QString folder = LogManager::logFolder();
    QVERIFY(QDir().mkpath(folder));
    QSettings panel(QStringLiteral("panel.ini"), QSettings::IniFormat);
    // The limit is stored in whole megabytes: 1048576 / 1048576 gives 1.
    panel.setValue(QStringLiteral("logFolderLimitMB"), kRunningLimitBytes / (1024 * 1024));
    panel.sync();
    // 1.2 MB of archives from earlier runs and the info file of the last run.
    makeFile(folder + QStringLiteral("glog_20261201_080000.txt"), 3000, 400 * 1024);
    makeFile(folder + QStringLiteral("glog_20261202_080000.txt"), 2000, 400 * 1024);
    makeFile(folder + QStringLiteral("glog_20261203_080000.txt"), 1000, 400 * 1024);
    makeFile(folder + QStringLiteral("log20261212-080000.13.log"), 100);
    // Clock is fixed before instance(), so this time decides the stamp of the archive that the
    // first test looks for.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5)));

    // Creating the singleton runs start-up, meaning the archiving and the size check that the
    // first test inspects.
    LogManager::instance();
}

// Three 400 KB archives make 1200 KB against a 1024 KB limit, and removing the oldest leaves 800
// KB plus the small new archive.
void TestLogManager::startUpArchivesAndHoldsTheFolderUnderItsLimit()
{
    // The last run's file is archived under the start time, then the oldest archive goes.
    QCOMPARE(namesIn(LogManager::logFolder()),
             QStringList({QStringLiteral("glog_20261202_080000.txt"),
                          QStringLiteral("glog_20261203_080000.txt"),
                          QStringLiteral("glog_20261213_073005.txt")}));
}

void TestLogManager::archiveKeepsOnlyTheNewestRunLogPerSecond()
{
    QTemporaryDir dir;
    // There are three earlier info files, oldest first: only the newest, 100 seconds old, becomes
    // the archive, the other two are deleted, and the ERROR file is left alone.
    makeFile(dir.filePath(QStringLiteral("log20261210-080000.11.log")), 300);
    makeFile(dir.filePath(QStringLiteral("log20261211-080000.12.log")), 200);
    makeFile(dir.filePath(QStringLiteral("log20261212-080000.13.log")), 100);
    makeFile(dir.filePath(QStringLiteral("ERROR_20261212-080000.13.log")), 100);
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5)));

    LogManager::archiveRunLogs(dir.path());

    QCOMPARE(namesIn(dir.path()),
             QStringList({QStringLiteral("ERROR_20261212-080000.13.log"),
                          QStringLiteral("glog_20261213_073005.txt")}));
    QFile archived(dir.filePath(QStringLiteral("glog_20261213_073005.txt")));
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-100);
    // The archive keeps the newest file's modification time; 2 seconds of slack cover the time
    // between makeFile and this check.
    QVERIFY(qAbs(QFileInfo(archived).lastModified().secsTo(newest)) <= 2);
}

void TestLogManager::archiveNeverOverwritesAnEarlierArchive()
{
    QTemporaryDir dir;
    // An archive with the target name already exists, so the run log is dropped and the older
    // archive keeps its time from 500 seconds ago.
    makeFile(dir.filePath(QStringLiteral("glog_20261213_073005.txt")), 500);
    makeFile(dir.filePath(QStringLiteral("log20261212-080000.13.log")), 100);
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5)));

    LogManager::archiveRunLogs(dir.path());

    QCOMPARE(namesIn(dir.path()), QStringList {QStringLiteral("glog_20261213_073005.txt")});
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-500);
    QVERIFY(qAbs(QFileInfo(dir.filePath(QStringLiteral("glog_20261213_073005.txt")))
                         .lastModified()
                         .secsTo(earlier))
            <= 2);
}

void TestLogManager::pruneKeepsTheNewestFiles_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("keep");

    QTest::newRow("log folder with 60 files") << 60 << 50;
    QTest::newRow("log folder at its limit") << 50 << 50;
    QTest::newRow("stdout folder with 12 files") << 12 << 10;
}

void TestLogManager::pruneKeepsTheNewestFiles()
{
    QFETCH(int, files);
    QFETCH(int, keep);

    QTemporaryDir dir;
    // File i is i minutes old; hidden files count like any other.
    for (int i = 0; i < files; ++i)
        makeFile(dir.filePath(QStringLiteral("%1f%2")
                                      .arg(i % 7 ? "" : ".")
                                      .arg(i, 3, 10, QLatin1Char('0'))),
                 i * 60);

    // The keep newest files are those with the smallest i; with 50 files and keep 50, nothing is
    // removed.
    LogManager::pruneFolder(dir.path(), keep);

    QStringList expected;
    for (int i = 0; i < qMin(files, keep); ++i)
        expected << QStringLiteral("%1f%2").arg(i % 7 ? "" : ".").arg(i, 3, 10, QLatin1Char('0'));
    expected.sort();
    QCOMPARE(namesIn(dir.path()), expected);
}

void TestLogManager::routesMessagesIntoTheCurrentInfoFile()
{
    // Debug lines must reach no file at all, info and warning lines go to the info file along with
    // the text logmanager, and critical lines also reach the ERROR file.
    qDebug("debug line 7f3a");
    qInfo("info line 7f3a 中文");
    qWarning("warning line 7f3a");
    qCritical("critical line 7f3a");

    const QString folder = LogManager::logFolder();
    const QString info = readAll(folder, {QStringLiteral("log*.log")});
    QVERIFY2(info.contains(QStringLiteral("info line 7f3a 中文")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("warning line 7f3a")));
    QVERIFY(info.contains(QStringLiteral("logmanager")));
    QVERIFY(readAll(folder, {QStringLiteral("ERROR_*")})
                    .contains(QStringLiteral("critical line 7f3a")));
    QVERIFY(!readAll(folder, {QStringLiteral("*")}).contains(QStringLiteral("debug line 7f3a")));
}

void TestLogManager::runningManagerRemovesRotatedFilesOverTheLimit()
{
    const QString folder = LogManager::logFolder();
    const QStringList before = ownInfoFiles();
    QCOMPARE(before.size(), 1);
    // glog names a new file by the second; a rotation within the second of the first file
    // would find the name taken.
    const QString firstStamp = before.constFirst().mid(3, 15);
    QTRY_VERIFY_WITH_TIMEOUT(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) > firstStamp,
            5000);

    const QByteArray line(1000, 'r');
    // 1200 lines of 1000 bytes, about 1.2 MB, push the info file past the 1 MB rotation size once,
    // which makes exactly two own info files.
    for (int i = 0; i < 1200; ++i)
        qInfo("%s", line.constData());
    qInfo("marker line 5c1e");
    const QStringList rotated = ownInfoFiles();
    QCOMPARE(rotated.size(), 2);
    QVERIFY(folderSize(folder) > kRunningLimitBytes);

    // Called directly so that the limit is applied at this point in the test.
    LogManager::instance().checkFolderSize();

    // The archives and the closed 1 MB file are gone; the open info and error files stay.
    const QStringList errorFiles =
            QDir(folder).entryList({QStringLiteral("ERROR_*")}, QDir::Files, QDir::Name);
    QCOMPARE(errorFiles.size(), 1);
    // Only the error file and the newest info file remain, and the marker written after the
    // rotation must be in that newest file.
    QCOMPARE(namesIn(folder), QStringList({errorFiles.constFirst(), rotated.constLast()}));
    QVERIFY(folderSize(folder) <= kRunningLimitBytes);
    QVERIFY(readAll(folder, {rotated.constLast()}).contains(QStringLiteral("marker line 5c1e")));
    QVERIFY(readAll(folder, {QStringLiteral("ERROR_*")})
                    .contains(QStringLiteral("critical line 7f3a")));
}

void TestLogManager::limitRemovesTheOldestFilesButNotTheCurrentOnes_data()
{
    // Each file: "name kilobytes minutes-old". This process is 4242.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("limitKilobytes");
    QTest::addColumn<QStringList>("kept");

    const QString current = QStringLiteral("log20261213-073005.4242.log");
    const QString currentError = QStringLiteral("ERROR_20261213-060000.4242.log");
    // 100 + 100 KB equals the 200 KB limit exactly and nothing is removed, so reaching the limit
    // is allowed.
    QTest::newRow("under the limit")
            << QStringList({"glog_20261201_080000.txt 100 40", current + " 100 0"}) << 200
            << QStringList({"glog_20261201_080000.txt", current});
    // Files are removed oldest first, the hidden one included, until 200 KB remain under the 250
    // KB limit; the current file is never a candidate.
    QTest::newRow("oldest first") << QStringList(
            {"glog_20261201_080000.txt 100 40", "glog_20261202_080000.txt 100 30", ".hidden 100 25",
             "glog_20261203_080000.txt 100 20", current + " 100 0"})
                                  << 250 << QStringList({"glog_20261203_080000.txt", current});
    // The open ERROR file is the oldest of all but is spared as current; removing the rotated log
    // and the archive brings 400 KB down to 200 KB.
    QTest::newRow("rotated file of this process goes, open error file stays")
            << QStringList({currentError + " 100 50", "log20261213-070000.4242.log 100 30",
                            "glog_20261203_080000.txt 100 20", current + " 100 0"})
            << 200 << QStringList({currentError, current});
    // Pid 99 is not 4242, so nothing counts as current, and each 100 KB file alone exceeds 50 KB,
    // so both go.
    QTest::newRow("another process's files are not spared") << QStringList(
            {"ERROR_20261213-060000.99.log 100 2", "log20261213-073005.99.log 100 0"})
                                                            << 50 << QStringList();
    // The two current files come to 350 KB against 100 KB, so everything else goes and the limit
    // stays exceeded without touching them.
    QTest::newRow("open files alone over the limit") << QStringList(
            {"glog_20261203_080000.txt 10 20", currentError + " 50 10", current + " 300 0"})
                                                     << 100 << QStringList({currentError, current});
}

void TestLogManager::limitRemovesTheOldestFilesButNotTheCurrentOnes()
{
    QFETCH(QStringList, files);
    QFETCH(int, limitKilobytes);
    QFETCH(QStringList, kept);

    QTemporaryDir dir;
    for (const QString &file : files) {
        const QStringList fields = file.split(' ');
        // Minutes become seconds of age and kilobytes become bytes for makeFile.
        makeFile(dir.filePath(fields.at(0)), fields.at(2).toInt() * 60,
                 fields.at(1).toInt() * 1024);
    }

    // The pid 4242 passed here decides which files count as current.
    LogManager::limitFolderSize(dir.path(), limitKilobytes * 1024, 4242);

    kept.sort();
    QCOMPARE(namesIn(dir.path()), kept);
}

QTEST_GUILESS_MAIN(TestLogManager)
#include "tst_logmanager.moc"

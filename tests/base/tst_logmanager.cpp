#include "base/clock.h"
#include "base/logmanager.h"

#include <QtTest>

namespace {

// Creates a file whose modification time lies ageSeconds in the past.
void makeFile(const QString &path, int ageSeconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString readAll(const QString &folder, const QStringList &patterns)
{
    QString text;
    for (const QFileInfo &info : QDir(folder).entryInfoList(patterns, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

class TestLogManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::reset(); }
    void archiveKeepsOnlyTheNewestRunLogPerSecond();
    void archiveNeverOverwritesAnEarlierArchive();
    void pruneKeepsTheNewestFiles_data();
    void pruneKeepsTheNewestFiles();
    void routesMessagesIntoTheCurrentInfoFile();
};

void TestLogManager::archiveKeepsOnlyTheNewestRunLogPerSecond()
{
    QTemporaryDir dir;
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
    QVERIFY(qAbs(QFileInfo(archived).lastModified().secsTo(newest)) <= 2);
}

void TestLogManager::archiveNeverOverwritesAnEarlierArchive()
{
    QTemporaryDir dir;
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

    LogManager::pruneFolder(dir.path(), keep);

    QStringList expected;
    for (int i = 0; i < qMin(files, keep); ++i)
        expected << QStringLiteral("%1f%2").arg(i % 7 ? "" : ".").arg(i, 3, 10, QLatin1Char('0'));
    expected.sort();
    QCOMPARE(namesIn(dir.path()), expected);
}

void TestLogManager::routesMessagesIntoTheCurrentInfoFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    QDir().mkpath(QStringLiteral("cnt_net/workspace/LOG"));
    makeFile(QStringLiteral("cnt_net/workspace/LOG/log20261212-080000.13.log"), 100);

    LogManager::instance();
    qDebug("debug line 7f3a");
    qInfo("info line 7f3a 中文");
    qWarning("warning line 7f3a");
    qCritical("critical line 7f3a");

    const QString folder = LogManager::logFolder();
    QCOMPARE(QDir(folder).entryList({QStringLiteral("glog_*.txt")}, QDir::Files).size(), 1);
    const QString info = readAll(folder, {QStringLiteral("log*.log")});
    QVERIFY2(info.contains(QStringLiteral("info line 7f3a 中文")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("warning line 7f3a")));
    QVERIFY(info.contains(QStringLiteral("logmanager")));
    QVERIFY(readAll(folder, {QStringLiteral("ERROR_*")})
                    .contains(QStringLiteral("critical line 7f3a")));
    QVERIFY(!readAll(folder, {QStringLiteral("*")}).contains(QStringLiteral("debug line 7f3a")));
}

QTEST_GUILESS_MAIN(TestLogManager)
#include "tst_logmanager.moc"

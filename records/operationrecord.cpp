/*
 * Keeps the operation record as the SQLite table RECORD in RECORD.db, reached through
 * Database::open on each use, and the record day in time.txt. connection() opens the file and, on
 * the first use after each close, makes sure the table exists, creating it with the automatic
 * first line when it does not; m_open carries that check until close(). SlotCheckDate, run by the
 * timer from startDayCheck, compares today with the record day: on a change it closes the file,
 * moves it into the record folder under the day's name when it passes its checks, starts a fresh
 * file with the first line and saves the new day. InsertRecord stamps each line with the time and
 * the level from the installed source and emits it through sigRecorded.
 */
#include "records/operationrecord.h"

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/messagecatalogue.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

// One minute between checks, so a change of date is acted on within about a minute.
constexpr int kDayCheckIntervalMs = 60 * 1000;
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// SQLite keeps its rollback journal beside the database under this name; while it exists a
// transaction was not finished.
QString journalOf(const QString &database)
{
    return database + QStringLiteral("-journal");
}

const QString kCreateTable =
        QStringLiteral("CREATE TABLE IF NOT EXISTS RECORD(recordtime     "
                       "VARCHAR(255),recordpassword VARCHAR(255),remarks        VARCHAR(1024))");
const QString kInsertLine =
        QStringLiteral("INSERT INTO RECORD (recordtime, recordpassword, remarks) VALUES (?, ?, ?)");

// The table (unless present) and the automatic first line, in one transaction.
bool addFirstLine(QSqlDatabase &database, QString *error)
{
    // commit is reached only when both statements succeeded; otherwise the && chain stops before
    // it.
    Transaction transaction(database);
    QSqlQuery query(database);
    // The first line carries "00.00.00" and "auto" in place of the time of day and a login level.
    return Database::exec(query, kCreateTable, {}, error)
            && Database::exec(query, kInsertLine,
                              {QStringLiteral("00.00.00"), QStringLiteral("auto"),
                               OperationRecord::firstLineText()},
                              error)
            && transaction.commit();
}

// A record file cut off while it was being created is an empty database; it gets its table and
// first line here.
bool ensureRecordTable(QSqlDatabase &database, QString *error)
{
    {
        // The query lives in its own block so that it is gone before addFirstLine writes through
        // the same connection.
        QSqlQuery query(database);
        if (!Database::exec(query,
                            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' "
                                           "AND name='RECORD'"),
                            {}, error)
            || !query.next())
            return false;
        // A count above zero means the RECORD table is already there.
        if (query.value(0).toInt() > 0)
            return true;
    }
    return addFirstLine(database, error);
}

} // namespace

OperationRecord &OperationRecord::instance()
{
    // A function-local static: one record per process, built on the first call.
    static OperationRecord record;
    return record;
}

QString OperationRecord::firstLineText()
{
    return QStringLiteral("自动条目,生成新的数据库");
}

void OperationRecord::setLoginLevelSource(std::function<int()> source)
{
    m_loginLevel = std::move(source);
}

QString OperationRecord::levelText(int level)
{
    // Any level other than 1 or 2, negative ones included, reads as not logged in.
    switch (level) {
    case 2:
        return text(Msg::Advanced);
    case 1:
        return text(Msg::Primary);
    default:
        return text(Msg::Unlogged);
    }
}

bool OperationRecord::open()
{
    loadRecordDay();
    // connection() answers an invalid database on failure, so isOpen tells whether the file could
    // be used.
    return connection().isOpen();
}

void OperationRecord::loadRecordDay()
{
    const std::optional<QByteArray> stored = AtomicFile::read(dayFile());
    // Blanks and line breaks are collapsed and only the first word is kept, so a day followed by
    // further text or a newline is still read.
    const QString day = stored
            ? QString::fromUtf8(*stored).simplified().section(QLatin1Char(' '), 0, 0)
            : QString();
    // An empty or malformed day fails this test, and today becomes the record day.
    if (QDate::fromString(day, kDayFormat).isValid()) {
        m_recordDay = day;
        return;
    }
    // Without a day the old file cannot be named; it simply carries on as today's.
    if (stored)
        qWarning("%s holds no date; the record day starts today", qPrintable(dayFile()));
    // setRecordDay also writes the day to time.txt, creating the file when it was missing.
    setRecordDay(Clock::today().toString(kDayFormat));
}

void OperationRecord::startDayCheck()
{
    // The timer is made only once; a second call runs the check again and restarts the timer.
    if (!m_dayTimer) {
        m_dayTimer = new QTimer(this);
        connect(m_dayTimer, &QTimer::timeout, this, &OperationRecord::SlotCheckDate);
    }
    // Checking at once catches a date that changed while the program was down, without waiting a
    // minute.
    SlotCheckDate();
    m_dayTimer->start(kDayCheckIntervalMs);
}

void OperationRecord::close()
{
    Database::close(recordFile());
    // Clearing m_open makes the next connection() check the table again, as a file replaced
    // meanwhile may have none.
    m_open = false;
}

QStringList OperationRecord::archivedDays()
{
    QStringList days =
            QDir(DataFolders::recordFolder()).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (QString &day : days)
        day.chop(3);
    return days;
}

QString OperationRecord::archivedDayPath(const QString &day)
{
    return QDir(DataFolders::recordFolder()).absoluteFilePath(day + QStringLiteral(".db"));
}

QSqlDatabase OperationRecord::connection()
{
    QString error;
    QSqlDatabase database = Database::open(recordFile(), &error);
    // The table check runs only on the first successful open after a close; later calls reuse the
    // result.
    if (database.isOpen() && !m_open) {
        m_open = ensureRecordTable(database, &error);
        // A failed check closes the connection, so the next call starts from the beginning.
        if (!m_open)
            Database::close(recordFile());
    }
    if (!m_open) {
        qWarning("Operation record %s cannot be opened: %s", qPrintable(recordFile()),
                 qPrintable(error));
        return {};
    }
    return database;
}

bool OperationRecord::InsertRecord(const QString &s)
{
    QSqlDatabase database = connection();
    if (!database.isOpen())
        return false;
    // Without an installed level source each line is stamped as not logged in.
    const QString level = levelText(m_loginLevel ? m_loginLevel() : 0);
    QSqlQuery query(database);
    QString error;
    const bool stored =
            Database::exec(query, kInsertLine,
                           {Clock::now().toString(QStringLiteral("hh.mm.ss")), level, s}, &error);
    if (!stored)
        qWarning("Operation record line lost: %s", qPrintable(error));
    // Emitted once the file is open, whether or not the insert stored the line.
    emit sigRecorded(level, s, QStringLiteral("operator"));
    return stored;
}

bool OperationRecord::ClearRecord()
{
    QSqlDatabase database = connection();
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    QString error;
    // Every row goes, the automatic first line included.
    if (!Database::exec(query, QStringLiteral("DELETE FROM RECORD"), {}, &error)) {
        qWarning("Operation record not cleared: %s", qPrintable(error));
        return false;
    }
    return true;
}

void OperationRecord::SlotCheckDate()
{
    // Before open() has run the day is empty; it is loaded first so an empty day is never compared
    // with today.
    if (m_recordDay.isEmpty())
        loadRecordDay();
    const QString today = Clock::today().toString(kDayFormat);
    // Any difference counts, backwards as well as forwards, since both are strings of the same
    // format.
    if (today == m_recordDay)
        return;
    close();
    // When archiving fails, RECORD.db stays in place and startNewRecordFile adds a first line to
    // it, so the new day continues in the same file.
    if (!archiveRecordFile())
        qWarning("The record of %s stays in %s", qPrintable(m_recordDay), qPrintable(recordFile()));
    startNewRecordFile();
    // The new day is saved only after the file has been dealt with.
    setRecordDay(today);
}

// Moves the closed record file into the archive under the record day's name. Only a file whose
// last transaction is finished and whose check passes is moved; otherwise it stays in use.
bool OperationRecord::archiveRecordFile()
{
    const QString file = recordFile();
    if (!QFile::exists(file))
        return false;
    const QString target = archivedDayPath(m_recordDay);
    // An archive of that day is never overwritten; the current file then stays in use.
    if (QFile::exists(target)) {
        qWarning("%s already exists", qPrintable(target));
        return false;
    }
    if (QFile::exists(journalOf(file))) {
        // A transaction cut short: reading through a writable connection rolls it back.
        {
            QSqlQuery query(Database::open(file));
            Database::exec(query, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        // The connection opened for the rollback is closed so that the check and the rename find
        // the file free.
        Database::close(file);
    }
    QString error;
    if (!Database::quickCheck(file, &error)) {
        qCritical("%s fails its check and is not archived: %s", qPrintable(file),
                  qPrintable(error));
        return false;
    }
    // A journal still there after the read means the rollback did not take place.
    if (QFile::exists(journalOf(file))) {
        qCritical("%s has an unfinished transaction and is not archived", qPrintable(file));
        return false;
    }
    if (!QDir().mkpath(DataFolders::recordFolder()) || !QFile::rename(file, target)) {
        qCritical("%s could not be moved to %s", qPrintable(file), qPrintable(target));
        return false;
    }
    // The rename changes the entries of both folders: the archive gains the file and the working
    // directory, where RECORD.db lives, loses it.
    AtomicFile::syncFolder(QFileInfo(target).absolutePath());
    AtomicFile::syncFolder(QDir::currentPath());
    return true;
}

// A new day's file starts with the automatic first line; when the old file could not be
// archived, the file in use receives that line again and the new day continues in it.
void OperationRecord::startNewRecordFile()
{
    {
        QString error;
        // Opens a new, empty RECORD.db after a successful archive, or the same file when it
        // stayed.
        QSqlDatabase database = Database::open(recordFile(), &error);
        if (!database.isOpen() || !addFirstLine(database, &error))
            qWarning("New record file not started: %s", qPrintable(error));
    }
    // Closing resets m_open, so the next line goes through the table check again.
    close();
}

void OperationRecord::setRecordDay(const QString &day)
{
    m_recordDay = day;
    QString error;
    // A failed write is only logged; m_recordDay already holds the new day for this run.
    if (!AtomicFile::write(dayFile(), day.toUtf8(), &error))
        qWarning("Record day not saved: %s", qPrintable(error));
}

void OperationRecord::FLushAll()
{
    // The other databases are closed before the record itself.
    if (m_closeDatabases)
        m_closeDatabases();
    close();
}

#include "moc_operationrecord.cpp"

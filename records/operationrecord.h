#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <functional>

// The operation record: one line per operator action or production event, stamped with the time
// of day and the logged-in level, in "RECORD.db" for the current record day. Once the date has
// changed (looked at once a minute) the file moves into "./RECORD" under its day's name and a
// fresh file starts. A process-wide service of the GUI thread: the cycle, the screens and the
// Modbus actions record through InsertRecord.
class OperationRecord : public QObject
{
    Q_OBJECT

public:
    static OperationRecord &instance();

    static QString recordFile() { return QStringLiteral("RECORD.db"); }
    static QString dayFile() { return QStringLiteral("time.txt"); }
    // The text every new record file starts with (kept in Chinese whatever the language).
    static QString firstLineText();

    // The login level stamped on each line (0 not logged in, 1 primary, 2 advanced) is asked
    // from here; the monitor installs its session.
    void setLoginLevelSource(std::function<int()> source);
    // Closes the other databases that must be complete on disk whenever the record is (the
    // parameter database), before a restart, a power-off or an export.
    void setDatabaseCloser(std::function<void()> closer) { m_closeDatabases = std::move(closer); }
    // The catalogue name of a login level in the current language.
    static QString levelText(int level);

    // Start-up: takes the record day from "time.txt" (today, written back, when the file is
    // missing or holds no date), creates "RECORD.db" with its first line when it is missing or
    // has no table, and opens it. False when the file cannot be opened; lines are dropped until
    // a later attempt succeeds.
    bool open();
    // Runs the day check now and then once a minute.
    void startDayCheck();
    // Closes this thread's connection; the next line opens it again.
    void close();
    bool isOpen() const { return m_open; }
    QString recordDay() const { return m_recordDay; }

    // Days kept in "./RECORD", in name order, and the file holding one of them.
    static QStringList archivedDays();
    static QString archivedDayPath(const QString &day);

public slots:
    // Appends one line; s is a catalogue text, stored as given (quotes, line breaks and all).
    // True when the line was stored.
    bool InsertRecord(const QString &s);
    // Deletes every line of the current day; archived days are not touched.
    bool ClearRecord();
    // Archives the current file when the date has changed since the record day began.
    void SlotCheckDate();
    // Closes the parameter and record databases before a restart or power-off.
    void FLushAll();

signals:
    // Every line recorded while the file is open, for the communication manager: level text,
    // event text and the kind "operator".
    void sigRecorded(const QString &level, const QString &text, const QString &kind);

private:
    OperationRecord() = default;

    void loadRecordDay();
    QSqlDatabase connection();
    bool archiveRecordFile();
    void startNewRecordFile();
    void setRecordDay(const QString &day);

    std::function<int()> m_loginLevel;
    std::function<void()> m_closeDatabases;
    QString m_recordDay;
    QTimer *m_dayTimer = nullptr;
    bool m_open = false;
};

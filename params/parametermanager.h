#pragma once

#include "params/storednumbers.h"
#include "params/systemparameters.h"

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <optional>

class OperatorQuestion;
class QSqlQuery;

// Outcome of opening the parameter store at start-up.
enum class ParameterStatus {
    Ready,
    // An unusable "SN.db" was rebuilt from the default copy and a restart was requested;
    // start-up stops here.
    Restarting,
    // "PARAM.db" is missing, damaged or unreadable, "SN.db" is unusable and its default copy is
    // too, or an interrupted parameter-group change could not be put right. Start-up hands over
    // to recoverParameterFile(); nothing is loaded.
    ParameterFileError,
};

// A copy "PARAM.db" can be restored from, in the order they are preferred.
struct ParameterCopy
{
    enum class Kind {
        None, // nothing usable is left
        LastGood, // the copy kept after the last successful save
        GroupBackup, // the current parameter group's copy
        FactoryDefault, // the default group's copy: no regions
    };
    Kind kind = Kind::None;
    QString path;
    QString group; // the group's name for a group backup
};

// A row of table sysparam that held something other than numbers when it was loaded.
struct DamagedRow
{
    QString key;
    StoredNumbers stored;
};

// Owner of "PARAM.db" and "SN.db" and of the two SystemParameters records: the live one every
// part of the system reads and the edit copy the settings screens work on. Everything here
// runs on the GUI thread; all paths are relative to the current folder.
class ParameterManager : public QObject
{
    Q_OBJECT

public:
    static ParameterManager &instance();

    static QString parameterFile() { return QStringLiteral("PARAM.db"); }
    static QString serialFile() { return QStringLiteral("SN.db"); }
    static QString groupNumberFile() { return QStringLiteral("sysadd.txt"); }
    static QString ioNameFile() { return QStringLiteral("name.txt"); }
    // The copy of "PARAM.db" as it was after the last successful save.
    static QString goodCopyFile() { return QStringLiteral("PARAM.db.good"); }
    // Present while "PARAM.db" holds factory defaults that replaced a lost or damaged database.
    static QString defaultsMarkerFile() { return QStringLiteral("PARAM.db.defaults"); }

    // Start-up: finishes an interrupted parameter-group change, opens both databases, loads
    // the live record, creates the edit copy and refreshes the last good copy.
    ParameterStatus initialize();
    // Start-up after initialize() reported ParameterFileError. When "PARAM.db" is the cause,
    // missing or damaged, offers the operator the best usable copy in one question (last good
    // copy, then the current group's backup, then the factory default), restores it on OK with
    // a damaged file kept as "PARAM.db.damaged", and initializes again. Otherwise, or when the
    // operator declines or nothing usable is left, the error is shown and ParameterFileError
    // returned: start-up stops without loading anything and without a restart.
    ParameterStatus recoverParameterFile(OperatorQuestion &questions);

    // Refreshes "PARAM.db.good" from "PARAM.db": written under a temporary name, checked and
    // renamed, so a failed copy leaves the previous one. Called after every successful save of
    // the system parameters and at start-up; whoever else commits to "PARAM.db" (the region
    // rows) calls it after the commit, with no query on the database still open. Skipped while
    // running on defaults or while rows the last load found damaged are not written again, so
    // that the plant's last good settings are not overwritten by them. True when a fresh copy
    // was written.
    bool keepGoodCopy();

    // True while "PARAM.db" holds factory defaults that replaced a lost or damaged database, so
    // that the monitor has no regions to judge; kept across restarts until cleared.
    bool runningOnDefaults() const;
    // Called once an enabled camera's enabled detection has regions again.
    bool clearDefaultsMarker();

    // The sysparam rows the last load found damaged, one operator text per row naming the row
    // and its positions; empty when every row read whole. A position that is not a whole number
    // took the value the last good copy holds there, or the factory default where that copy
    // cannot give one, never 0, and each is logged. A row stays listed until a save writes it
    // again (saveSystemParameters() writes every row). The rows mix camera, detection and
    // machine settings, so a damaged row concerns the whole machine: the cycle withholds the
    // clamp while this is not empty.
    QStringList damagedRows() const;

    SystemParameters &live() { return m_live; }
    SystemParameters &editCopy() { return m_edit; }

    // This thread's connections; opened again on use after closeParameterDatabase().
    QSqlDatabase parameterDatabase();
    QSqlDatabase serialDatabase();
    // Needed before "PARAM.db" is copied or replaced (parameter groups, restarts).
    void closeParameterDatabase();

    // Loads every system parameter row, "sysadd.txt", "name.txt" and the serial binding into
    // record, inserting the rows a fresh database may lack; sets languageIndex and
    // detectionCount. Rows that are not whole numbers are listed in damagedRows(); loading
    // never writes over them.
    void loadSystemParameters(SystemParameters &record);
    // Writes every row from record, and otherRows (name to value) with them, in one
    // transaction; the rows are then no longer damaged. A clear-text password is replaced by
    // its stored form, in the record too.
    bool saveSystemParameters(SystemParameters &record, QString *error = nullptr,
                              const QMap<QString, QString> &otherRows = {});
    // The detection mode and the camera and detection enables stored in a parameter database
    // other than the live one, read into record without writing to the database or changing
    // anything of the running program; a missing row leaves the record's values. Returns the
    // detection count, 0 in mode 3 (the custom IO process decides the count and the enables),
    // or nothing, with error, when the rows cannot be read.
    static std::optional<int> readCycleAssignment(QSqlDatabase database, SystemParameters &record,
                                                  QString *error = nullptr);
    // One row of table sysparam: its value, or nothing when the row is missing or cannot be
    // read; storing updates the row or adds it when the database lacks it.
    static std::optional<QString> readRow(QSqlDatabase database, const QString &key);
    static bool storeRow(QSqlDatabase database, const QString &key, const QString &value,
                         QString *error = nullptr);
    // The row values a save writes, by key.
    static QMap<QString, QString> rowValues(const SystemParameters &record);
    // Rewrites "sysadd.txt" with the live record's group number.
    bool saveParameterGroupNumber();
    // Writes the camera serial binding of positions 0..7 into "SN.db" in one transaction.
    bool saveSerialNumbers(const std::array<QString, kSerialPositions> &entries);

    // Re-derives the cycle assignment of an edit copy when the settings dialog confirms. The
    // detection mode itself changes only at the next start. Returns the side the cycle should
    // work on (1 first pair, 0 second pair) when the sub-mode decides it.
    static std::optional<int> applyCycleAssignment(SystemParameters &record);

    // The lines of "name.txt" (at most 8); nothing when the file is missing or empty, in which
    // case the IO names come from the catalogue.
    const std::optional<QStringList> &ioNameLines() const { return m_ioNameLines; }

private:
    ParameterManager() = default;

    void loadGroupNumber(SystemParameters &record);
    void loadRows(SystemParameters &record);
    void loadSerialBinding(SystemParameters &record);
    bool restoreFromDefault(const QString &file, QString *error);
    bool replaceDatabase(const QString &source, const QString &file, QString *error);
    ParameterCopy bestParameterCopy();
    bool markRunningOnDefaults(const QString &reason);

    SystemParameters m_live;
    SystemParameters m_edit;
    std::optional<QStringList> m_ioNameLines;
    QVector<DamagedRow> m_damagedRows;
    // Set by initialize() when "PARAM.db" itself is what cannot be used, and whether it was
    // missing rather than damaged.
    bool m_parameterFileUnusable = false;
    bool m_parameterFileMissing = false;
};

#pragma once

#include "params/systemparameters.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

class QSqlQuery;

// Outcome of opening the parameter store at start-up.
enum class ParameterStatus {
    Ready,
    // A missing database was rebuilt from the default copy and a restart was requested; start-up
    // stops here.
    Restarting,
    // "PARAM.db" is damaged or unreadable, a database is missing and its default copy is not
    // usable either, or an interrupted parameter-group change could not be put right. Start-up
    // shows the parameter-file error and offers restoreDefaultParameters(); nothing is loaded.
    ParameterFileError,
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
    static QString defaultFolder() { return QStringLiteral("paraGroup/default"); }
    static QString groupNumberFile() { return QStringLiteral("sysadd.txt"); }
    static QString ioNameFile() { return QStringLiteral("name.txt"); }

    // Start-up: finishes an interrupted parameter-group change, opens both databases, loads
    // the live record and creates the edit copy.
    ParameterStatus initialize();
    // Replaces each unusable database by its default copy, keeping a damaged file beside it as
    // "<name>.damaged". Start-up calls it when the operator accepts the default copy, then
    // initializes again.
    bool restoreDefaultParameters(QString *error = nullptr);

    SystemParameters &live() { return m_live; }
    SystemParameters &editCopy() { return m_edit; }

    // This thread's connections; opened again on use after closeParameterDatabase().
    QSqlDatabase parameterDatabase();
    QSqlDatabase serialDatabase();
    // Needed before "PARAM.db" is copied or replaced (parameter groups, restarts).
    void closeParameterDatabase();

    // Loads every system parameter row, "sysadd.txt", "name.txt" and the serial binding into
    // record, inserting the rows a fresh database may lack; sets languageIndex and
    // detectionCount.
    void loadSystemParameters(SystemParameters &record);
    // Writes every row from record in one transaction. A clear-text password is replaced by
    // its stored form, in the record too.
    bool saveSystemParameters(SystemParameters &record, QString *error = nullptr);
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

    SystemParameters m_live;
    SystemParameters m_edit;
    std::optional<QStringList> m_ioNameLines;
};

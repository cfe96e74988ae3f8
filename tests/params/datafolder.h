#pragma once

#include "params/systemparameters.h"
#include "tests/support/workfolder.h"

#include <QString>
#include <QStringList>

// A temporary data folder made the current folder for the life of the object, holding the
// default databases as a fresh panel has them.
class DataFolder
{
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_folder.path(); }

private:
    WorkFolder m_folder;
    bool m_valid = false;
};

// Reads and writes one row of table sysparam through a connection that is closed afterwards,
// so that no test holds a database open while the code under test replaces it.
QString rowValue(const QString &key, const QString &file = QStringLiteral("PARAM.db"));
bool setRow(const QString &key, const QString &value,
            const QString &file = QStringLiteral("PARAM.db"));
bool deleteRow(const QString &key, const QString &file = QStringLiteral("PARAM.db"));
bool integrityOk(const QString &file);

// A recognisable parameter set: PARAM.db's "exposeTime" row holds tag in every position and
// each camera folder holds a template whose bytes all name the tag.
bool writeTaggedSet(const QString &folder, int tag, const QStringList &cameraFolders,
                    int templateBytes = 4096);
// The tag of the set in folder, or -1 when its parts disagree or are missing.
int tagOf(const QString &folder, const QStringList &cameraFolders);

// Gives every camera array of many rows, and the password, values that name tag, so that a
// record saved half-way would show as a mix. The password "pw-<tag>" is kept in the given
// stored form.
void tagRecord(SystemParameters &record, int tag, const QString &storedPassword);
// The tag of a loaded record, or -1 when its values disagree.
int recordTag(const SystemParameters &record);

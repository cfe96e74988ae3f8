/*
 * Test helpers for a parameter data folder. DataFolder fills the current directory with the
 * default databases and closes the PARAM.db and SN.db connections when destroyed. Each row helper
 * opens its own connection through withDatabase and closes it before returning. writeTaggedSet and
 * tagOf write and check one tag across PARAM.db and the camera templates. tagRecord and recordTag
 * do the same for an in-memory SystemParameters record.
 */
#include "datafolder.h"

#include "base/database.h"
#include "params/defaultdata.h"
#include "params/passwordhash.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

DataFolder::DataFolder()
{
    // Defaults go into ".", so m_folder must already be the current directory; if the folder is
    // invalid, the && skips creating them.
    m_valid = m_folder.isValid() && DefaultData::create(QStringLiteral("."));
}

DataFolder::~DataFolder()
{
    for (const char *file : {"PARAM.db", "SN.db"})
        Database::close(QString::fromLatin1(file));
}

namespace {

template<typename Work>
auto withDatabase(const QString &file, Work work)
{
    // The result is default-constructed from whatever the work returns. The query lives in its own
    // block, so it is destroyed before Database::close runs.
    auto result = decltype(work(std::declval<QSqlQuery &>())) {};
    {
        QSqlQuery query(Database::open(file, nullptr, true));
        result = work(query);
    }
    Database::close(file);
    return result;
}

} // namespace

QString rowValue(const QString &key, const QString &file)
{
    return withDatabase(file, [&key](QSqlQuery &query) {
        // Gives an empty string both when the query fails and when no row has that name.
        return Database::exec(query, QStringLiteral("select value from sysparam where name=?"),
                              {key})
                        && query.next()
                ? query.value(0).toString()
                : QString();
    });
}

bool setRow(const QString &key, const QString &value, const QString &file)
{
    return withDatabase(file, [&](QSqlQuery &query) {
        // Deleting first and then inserting means a missing row is created and any duplicates end
        // up as one row.
        return Database::exec(query, QStringLiteral("delete from sysparam where name=?"), {key})
                && Database::exec(query, QStringLiteral("insert into sysparam values (?, ?)"),
                                  {key, value});
    });
}

bool deleteRow(const QString &key, const QString &file)
{
    return withDatabase(file, [&key](QSqlQuery &query) {
        // Succeeds even when no row had that name.
        return Database::exec(query, QStringLiteral("delete from sysparam where name=?"), {key});
    });
}

bool integrityOk(const QString &file)
{
    return withDatabase(file, [](QSqlQuery &query) {
        // A sound database answers with a single row reading "ok".
        return Database::exec(query, QStringLiteral("PRAGMA integrity_check")) && query.next()
                && query.value(0).toString() == QLatin1String("ok");
    });
}

bool writeTaggedSet(const QString &folder, int tag, const QStringList &cameraFolders,
                    int templateBytes)
{
    const QDir dir(folder);
    // For example, tag 2 gives "2 2 2 2".
    const QString value = QStringLiteral("%1 %1 %1 %1").arg(tag);
    if (!setRow(QStringLiteral("exposeTime"), value, dir.filePath(QStringLiteral("PARAM.db"))))
        return false;
    for (const QString &camera : cameraFolders) {
        if (!dir.mkpath(camera))
            return false;
        QFile file(dir.filePath(camera + QStringLiteral("/template0.bmp")));
        // Tag 1 fills the template with 'B' bytes. The loop stops at the first failure, so cameras
        // already handled stay written.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QByteArray(templateBytes, static_cast<char>('A' + tag))) != templateBytes)
            return false;
    }
    return true;
}

int tagOf(const QString &folder, const QStringList &cameraFolders)
{
    const QDir dir(folder);
    const QString database = dir.filePath(QStringLiteral("PARAM.db"));
    if (!QFile::exists(database))
        return -1;
    const QStringList values =
            rowValue(QStringLiteral("exposeTime"), database).split(QLatin1Char(' '));
    const int tag = values.value(0).toInt();
    // Needs exactly four equal values: "3 3 3 3" yields 3, while "1 2 1 1" yields -1.
    if (values.size() != 4 || values.count(values.value(0)) != 4)
        return -1;
    for (const QString &camera : cameraFolders) {
        QFile file(dir.filePath(camera + QStringLiteral("/template0.bmp")));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = file.readAll();
        // An empty template is rejected; otherwise every byte must equal 'A' + tag.
        if (bytes.isEmpty() || bytes.count(static_cast<char>('A' + tag)) != bytes.size())
            return -1;
    }
    return tag;
}

namespace {

QVector<SystemParameters::CameraArray SystemParameters::*> taggedArrays()
{
    // tagRecord and recordTag share this one list, so what one fills is exactly what the other
    // checks.
    return {&SystemParameters::trigInDelay,      &SystemParameters::exposeTime,
            &SystemParameters::adjustPlus,       &SystemParameters::sharp,
            &SystemParameters::contrast,         &SystemParameters::gamma,
            &SystemParameters::distance,         &SystemParameters::coverDelay,
            &SystemParameters::mirrorHorizontal, &SystemParameters::mirrorVertical};
}

} // namespace

void tagRecord(SystemParameters &record, int tag, const QString &storedPassword)
{
    for (auto array : taggedArrays())
        (record.*array).fill(tag);
    record.password = storedPassword;
}

int recordTag(const SystemParameters &record)
{
    // exposeTime[0] sets the expected tag, and any other value in the ten arrays that differs
    // gives -1.
    const int tag = record.exposeTime[0];
    for (auto array : taggedArrays()) {
        for (int value : record.*array) {
            if (value != tag)
                return -1;
        }
    }
    // The stored password must still match "pw-<tag>" for the tag found in the arrays.
    return PasswordHash::matches(record.password, QStringLiteral("pw-%1").arg(tag)) ? tag : -1;
}

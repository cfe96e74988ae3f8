/*
 * Builds the factory parameter and serial databases from SQL scripts compiled into Qt resources,
 * and puts working copies beside them. build runs the statements of a script in one transaction
 * against a temporary file and renames that file to the target only when all of them succeeded.
 * create calls build for each missing default file and then copies that default to its working
 * name when the working file is missing too. parameterRow reads single factory values straight
 * from the parameter script, with no database.
 */
#include "params/defaultdata.h"

#include "base/database.h"
#include "base/datafolders.h"
#include "params/parameterfiles.h"
#include "params/parametermanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryFile>

// Resources of a static library must be registered by name, outside any namespace.
static void initDefaultsResource()
{
    Q_INIT_RESOURCE(defaults);
}

namespace DefaultData {

namespace {

QString resourceText(const QString &name)
{
    initDefaultsResource();
    QFile file(QStringLiteral(":/params/") + name);
    // A resource that cannot be opened gives an empty text, which build refuses as having no
    // script.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList statements(const QString &script)
{
    QStringList lines;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        // Only whole-line comments are removed; a "--" that follows code on the same line stays in
        // the statement.
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines.append(line);
    }
    QStringList result;
    // Statements are cut at every ";", so a script must not hold one inside a value. A comment
    // line, a CREATE and an INSERT, each ending in ";", give two statements; the blank text after
    // the last ";" is dropped.
    for (const QString &statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty())
            result.append(statement.trimmed());
    }
    return result;
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString parameterScript()
{
    return resourceText(QStringLiteral("param.sql"));
}

QString serialScript()
{
    return resourceText(QStringLiteral("sn.sql"));
}

QString parameterRow(const QString &key)
{
    // The script is kept with the sources in one form: one INSERT per sysparam row.
    static const QMap<QString, QString> rows = [] {
        QMap<QString, QString> values;
        // Only rows written with exactly this spacing, and with no quote inside the key or the
        // value, are found; any other row reads as missing.
        const QRegularExpression insert(
                QStringLiteral("INSERT INTO sysparam VALUES \\('([^']*)', '([^']*)'\\);"));
        auto matches = insert.globalMatch(parameterScript());
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            values.insert(match.captured(1), match.captured(2));
        }
        return values;
    }();
    // The map is filled once, on the first call, and every later call reads from it.
    return rows.value(key);
}

bool build(const QString &path, const QString &script, QString *error)
{
    if (script.isEmpty())
        return fail(error, QStringLiteral("no script for %1").arg(path));
    // Built under a temporary name and renamed when complete, so that a half-built database
    // never stands in for a good one.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() + QStringLiteral("/.")
                             + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    // The temporary is opened only to create a file under a unique name in the target's folder,
    // then closed, so that the database code can open it by that name.
    if (!temporary.open())
        return fail(error, temporary.errorString());
    temporary.close();
    const QString building = temporary.fileName();
    bool built = true;
    {
        QSqlDatabase database = Database::open(building, error);
        QSqlQuery query(database);
        Transaction transaction(database);
        for (const QString &statement : statements(script)) {
            // Once one statement fails, built stays false and the short-circuit keeps every later
            // statement from running.
            built = built && Database::exec(query, statement, {}, error);
        }
        built = built && database.isOpen() && transaction.commit();
    }
    // The inner block has already destroyed the database and query handles before the connection
    // is closed.
    Database::close(building);
    // On failure, auto-removal is still on, so the QTemporaryFile deletes the partly built file
    // when it goes out of scope.
    if (!built)
        return false;
    // The mode a plain file would get; QTemporaryFile creates it owner-only.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                             | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!ParameterFiles::standard().rename(building, path))
        return fail(error, QStringLiteral("cannot rename %1 to %2").arg(building, path));
    // After the rename the file exists only under path, and the destructor must not act on the old
    // name.
    temporary.setAutoRemove(false);
    return true;
}

bool create(const QString &folder, QString *error)
{
    const QDir data(folder);
    const QString defaults = data.filePath(DataFolders::defaultGroupFolder());
    if (!ParameterFiles::standard().makeFolder(defaults))
        return fail(error, QStringLiteral("cannot create %1").arg(defaults));

    struct File
    {
        QString name;
        QString script;
    };
    // The clean default is built before the working copy is made, so a missing working file is
    // copied from a complete default. A default that already exists is copied as it stands.
    for (const File &file : {File {ParameterManager::parameterFile(), parameterScript()},
                             File {ParameterManager::serialFile(), serialScript()}}) {
        const QString clean = QDir(defaults).filePath(file.name);
        if (!QFileInfo::exists(clean) && !build(clean, file.script, error))
            return false;
        const QString working = data.filePath(file.name);
        if (!QFileInfo::exists(working) && !ParameterFiles::standard().copyFile(clean, working))
            return fail(error, QStringLiteral("cannot copy %1 to %2").arg(clean, working));
    }
    return true;
}

} // namespace DefaultData

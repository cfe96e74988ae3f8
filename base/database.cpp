#include "base/database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

QString connectionName(const QString &path)
{
    // For example, /data/params.db opened from a thread whose id is 140 gets the name
    // "/data/params.db@140".
    return QStringLiteral("%1@%2")
            .arg(QFileInfo(path).absoluteFilePath())
            .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

bool applyPragmas(QSqlDatabase &database, QString *error)
{
    QSqlQuery query(database);
    for (const char *pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
        if (!query.exec(QString::fromLatin1(pragma))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

namespace Database {

QSqlDatabase open(const QString &path, QString *error, bool mustExist)
{
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase existing = QSqlDatabase::database(name);
        if (existing.isOpen())
            return existing;
    }
    if (mustExist && !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 does not exist").arg(path);
        return {};
    }
    QSqlDatabase database = QSqlDatabase::contains(name)
            ? QSqlDatabase::database(name, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(path);
    if (!database.open()) {
        if (error)
            *error = database.lastError().text();
        // The unopened connection is returned so that the caller can test isOpen(). Its name stays
        // registered for the next attempt.
        return database;
    }
    if (!applyPragmas(database, error))
        database.close();
    return database;
}

void close(const QString &path)
{
    const QString name = connectionName(path);
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool quickCheck(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    const QString name = connectionName(path) + QStringLiteral("#check");
    bool ok = false;
    {
        // The inner scope destroys this handle before removeDatabase, which expects no
        // QSqlDatabase to refer to the connection any more.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            // quick_check answers "ok" in its first row when it finds nothing wrong. Otherwise the
            // text of that first row becomes the error.
            if (query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()) {
                const QString verdict = query.value(0).toString();
                ok = verdict == QLatin1String("ok");
                if (!ok && error)
                    *error = verdict;
            } else if (error) {
                *error = query.lastError().text();
            }
        } else if (error) {
            *error = database.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    if (!query.prepare(sql)) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

} // namespace Database

Transaction::Transaction(QSqlDatabase database)
    : m_database(std::move(database)), m_active(m_database.transaction())
{ }

Transaction::~Transaction()
{
    // m_active is false when transaction() failed or commit() already ran, so only a transaction
    // this object began and left open is rolled back.
    if (m_active)
        m_database.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // The flag is cleared before committing, so a failed commit is reported by the return value
    // and not followed by a rollback in the destructor.
    m_active = false;
    return m_database.commit();
}

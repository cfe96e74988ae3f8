#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;

// The one place that opens SQLite files. Every thread gets its own connection per file, with a
// rollback journal and synchronous=FULL, so a power cut loses at most the change in flight.
namespace Database {

// This thread's open connection to the file at path, opened on first use. An invalid or closed
// database is returned when the file cannot be opened; error then says why. A missing file is
// created empty unless mustExist is set.
QSqlDatabase open(const QString &path, QString *error = nullptr, bool mustExist = false);

// Closes this thread's connection to the file (needed before the file is copied or renamed).
void close(const QString &path);

// Runs PRAGMA quick_check on a private connection; true when SQLite reports "ok".
bool quickCheck(const QString &path, QString *error = nullptr);

// Prepares sql, binds values in order and runs it. On failure error holds the driver's text.
bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {},
          QString *error = nullptr);

} // namespace Database

// Commits on commit(); rolls back when it goes out of scope uncommitted.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    QSqlDatabase m_database;
    bool m_active = false;
};

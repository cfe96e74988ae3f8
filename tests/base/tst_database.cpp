/*
 * Exercises Database's open, exec, close and quickCheck calls and the Transaction guard against
 * real SQLite files in temporary folders. Each test finishes its query before calling
 * Database::close with the same path, so no statement is still active when the connection goes.
 */
#include "base/database.h"

#include <QSqlQuery>
#include <QtTest>

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void opensWithDurableSettings();
    void rollsBackAnUncommittedTransaction();
    void quickCheckRejectsADamagedFile_data();
    void quickCheckRejectsADamagedFile();
};

void TestDatabase::opensWithDurableSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PARAM.db"));
    QString error;
    // With the third argument true, open on a path that has no file yet returns a closed database
    // and fills error; without that argument the same path opens.
    QVERIFY(!Database::open(path, &error, true).isOpen());
    QVERIFY(!error.isEmpty());

    QSqlDatabase database = Database::open(path, &error);
    QVERIFY2(database.isOpen(), qPrintable(error));
    QSqlQuery query(database);
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("delete"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    QCOMPARE(query.value(0).toInt(), 2); // FULL
    query.finish();
    Database::close(path);
}

void TestDatabase::rollsBackAnUncommittedTransaction()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PARAM.db"));
    QSqlDatabase database = Database::open(path);
    QSqlQuery query(database);
    QVERIFY(Database::exec(query, QStringLiteral("CREATE TABLE sysparam (name TEXT, value TEXT)")));
    {
        // Leaving this scope without commit must roll the insert back, so the count read
        // afterwards is 0.
        Transaction transaction(database);
        QVERIFY(transaction.isActive());
        // The value is bound as a parameter, so its quote and comment marker are stored as plain
        // text, and the later SELECT gets it back unchanged.
        QVERIFY(Database::exec(query, QStringLiteral("INSERT INTO sysparam VALUES (?, ?)"),
                               {QStringLiteral("password"), QStringLiteral("a'; --")}));
    }
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM sysparam")) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
    {
        Transaction transaction(database);
        QVERIFY(Database::exec(query, QStringLiteral("INSERT INTO sysparam VALUES (?, ?)"),
                               {QStringLiteral("password"), QStringLiteral("a'; --")}));
        QVERIFY(transaction.commit());
    }
    QVERIFY(query.exec(QStringLiteral("SELECT value FROM sysparam")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("a'; --"));
    query.finish();
    Database::close(path);
    // quickCheck takes only a path; a file just closed after a committed transaction must pass it.
    QVERIFY(Database::quickCheck(path));
}

void TestDatabase::quickCheckRejectsADamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("not a database") << QByteArray(4096, 'x');
    // The 16-byte SQLite header string with its terminating null, followed by 0xFF bytes, gives a
    // file that starts like a database but holds no valid page.
    QByteArray header("SQLite format 3");
    header.append('\0');
    QTest::newRow("header only") << header + QByteArray(1024, '\xff');
}

void TestDatabase::quickCheckRejectsADamagedFile()
{
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PARAM.db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QString error;
    QVERIFY(!Database::quickCheck(path, &error));
    QVERIFY(!error.isEmpty());
    // A missing file must fail as well, even with no error string passed.
    QVERIFY(!Database::quickCheck(dir.filePath(QStringLiteral("missing.db"))));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"

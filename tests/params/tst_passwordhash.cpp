/*
 * Tests PasswordHash from three sides: key derivation against fixed vectors, the shape of the
 * string protect stores, and the matches rule over hashed, clear-text and damaged stored values.
 * Each *_data slot fills rows whose columns the paired slot reads back with QFETCH, by the same
 * names and types. The matches rows share one protect result, so every hashed row checks the same
 * salted string.
 */
#include "params/passwordhash.h"

#include <QtTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void derivesThePublishedVectors_data();
    void derivesThePublishedVectors();
    void storedFormIsSaltedAndShort();
    void matches_data();
    void matches();
};

// Published PBKDF2-HMAC-SHA256 test vectors (password, salt, iterations, 64-byte key).
void TestPasswordHash::derivesThePublishedVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("derived");

    QTest::newRow("1 iteration")
            << QByteArray("passwd") << QByteArray("salt") << 1
            << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                          "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("80000 iterations")
            << QByteArray("Password") << QByteArray("NaCl") << 80000
            << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                          "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

void TestPasswordHash::derivesThePublishedVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, derived);

    // 64 bytes take two blocks, so the block counter is covered too.
    QCOMPARE(PasswordHash::pbkdf2Sha256(password, salt, iterations, 64).toHex(), derived);
    // A 20-byte request must equal the first 40 hex characters (20 bytes times 2) of the 64-byte
    // key, so a shorter length keeps the leading bytes rather than deriving a different key.
    QCOMPARE(PasswordHash::pbkdf2Sha256(password, salt, iterations, 20).toHex(), derived.left(40));
}

void TestPasswordHash::storedFormIsSaltedAndShort()
{
    // Thirty-two nines make a long password, so the size bound below is checked against an input
    // that could inflate the stored form.
    const QString password(32, QLatin1Char('9'));
    const QString first = PasswordHash::protect(password);
    const QString second = PasswordHash::protect(password);
    QVERIFY(first.size() < 100);
    QVERIFY(first.startsWith(QLatin1String("pbkdf2-sha256$")));
    QVERIFY(PasswordHash::isProtected(first));
    // The clear password must not appear anywhere in the stored text.
    QVERIFY(!first.contains(password));
    QVERIFY(first != second); // a fresh salt every time
    QVERIFY(PasswordHash::matches(second, password));
}

void TestPasswordHash::matches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("matching");

    const QString hashed = PasswordHash::protect(QStringLiteral("8888"));
    QTest::newRow("hashed, right") << hashed << "8888" << true;
    QTest::newRow("hashed, wrong") << hashed << "8889" << false;
    // Entering the stored string itself must fail, so a hashed value is never compared as plain
    // text.
    QTest::newRow("hashed, the stored text itself") << hashed << hashed << false;
    QTest::newRow("hashed, empty") << hashed << "" << false;
    // A value without the hash prefix is compared as clear text, so old unhashed databases still
    // log in.
    QTest::newRow("clear text of an old database") << "1234"
                                                   << "1234" << true;
    QTest::newRow("clear text, wrong") << "1234"
                                       << "12345" << false;
    // An empty stored value accepts only an empty entry here; that is the no-password case.
    QTest::newRow("no password, empty entry") << ""
                                              << "" << true;
    // Cutting five characters keeps the prefix but breaks the hash, and it must then match
    // nothing, not even itself.
    const QString damaged = hashed.left(hashed.size() - 5);
    QTest::newRow("damaged stored form") << damaged << damaged << false;
}

void TestPasswordHash::matches()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, matching);
    QCOMPARE(PasswordHash::matches(stored, entered), matching);
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"

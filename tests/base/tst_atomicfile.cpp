/*
 * Checks AtomicFile through its two static calls: write replaces a file's whole content or fails
 * with a message that names the file, and read returns an optional that stays empty for a missing
 * file or one holding only white space. Each test works in its own QTemporaryDir, so the folder
 * listings it compares see only what AtomicFile left behind.
 */
#include "base/atomicfile.h"

#include <QtTest>

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFileAndLeavesNoTemporary();
    void failsOnAnUnwritableFolderAndKeepsTheOldFile();
    void treatsEmptyOrMissingFilesAsMissing_data();
    void treatsEmptyOrMissingFilesAsMissing();
};

void TestAtomicFile::replacesTheFileAndLeavesNoTemporary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("count.txt"));
    QVERIFY(AtomicFile::write(path, "1 2 3"));
    QVERIFY(AtomicFile::write(path, "4 5 6"));

    QCOMPARE(AtomicFile::read(path).value_or(QByteArray()), QByteArray("4 5 6"));
    // QDir::Hidden is included so that a leftover temporary file is caught even if its name starts
    // with a dot; after two writes only count.txt may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("count.txt")});
}

void TestAtomicFile::failsOnAnUnwritableFolderAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    // The sub folder is never created, so the write must fail instead of making it, and the error
    // text has to name the target file.
    const QString path = dir.filePath(QStringLiteral("sub/time.txt"));
    QString error;
    QVERIFY(!AtomicFile::write(path, "2026-12-13", &error));
    QVERIFY(error.contains(QStringLiteral("time.txt")));

    // A target that is a folder cannot be replaced; what was there stays.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/inner")));
    QVERIFY(!AtomicFile::write(dir.filePath(QStringLiteral("taken")), "x"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken/inner"))).isDir());
    // No file at all may appear at the top level: neither a temporary from the failed write nor a
    // file in place of the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestAtomicFile::treatsEmptyOrMissingFilesAsMissing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("readable");

    QTest::newRow("missing") << QByteArray() << false << false;
    QTest::newRow("empty") << QByteArray() << true << false;
    // A space, carriage return and line feed alone read as missing, just like a zero-byte file.
    QTest::newRow("only white space") << QByteArray(" \r\n") << true << false;
    QTest::newRow("content") << QByteArray("2026-12-13") << true << true;
}

void TestAtomicFile::treatsEmptyOrMissingFilesAsMissing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, readable);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("time.txt"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const auto read = AtomicFile::read(path);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, content);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"

// "alarm.txt" that cannot be written: save() says so and why, and the alarm stored before stays
// as it was. The full disk is a real one: a tiny tmpfs that this program, run again as a child,
// mounts and fills inside a private mount namespace it has just made for itself, so nothing is
// ever mounted on the machine.

#include "records/storedalarm.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char *const kChildOption = "--full-disk-child";
// The child's exit code when it could not set up its filesystem: the test is skipped.
constexpr int kCannotMount = 77;

// Files a failed write may have left beside the target.
QStringList leftovers(const QDir &folder)
{
    return folder.entryList({QStringLiteral(".alarm.txt*")}, QDir::Files | QDir::Hidden);
}

void fillUp(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
}

bool writeProcFile(const char *path, const QByteArray &content)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Moves this process into a mount namespace of its own, whatever started it, and cuts it off
// from the machine's mounts. Without root it takes a user namespace of its own as well, where it
// is root. False (errno set) when that is not possible here: then nothing may be mounted.
bool isolateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        if (errno != EPERM)
            return false;
        const QByteArray uid = QByteArray::number(::getuid());
        const QByteArray gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0
            || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // A mount below a shared one would propagate back to the machine.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs in the child: mounts a 64 KiB tmpfs on folder inside its own mount namespace, stores an
// alarm, fills the filesystem and stores another. Prints what it found, one "key=value" a line.
int fullDiskChild(const QString &folder)
{
    QTextStream out(stdout);
    if (!isolateMounts()) {
        out << "mount=no private mount namespace: " << qt_error_string(errno) << '\n';
        return kCannotMount;
    }
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0) {
        out << "mount=" << qt_error_string(errno) << '\n';
        return kCannotMount;
    }
    QDir::setCurrent(folder);
    const bool firstSaved = StoredAlarm {1, 0, {2}}.save();
    fillUp(QStringLiteral("filler"));
    QString error;
    const bool secondSaved = StoredAlarm {0, 1, {0, 1}}.save(&error);
    const std::optional<StoredAlarm> kept = StoredAlarm::load();
    out << "firstSaved=" << firstSaved << '\n'
        << "secondSaved=" << secondSaved << '\n'
        << "error=" << error << '\n'
        << "kept=" << (kept ? QString::number(kept->detection) : QStringLiteral("none")) << ' '
        << (kept && kept->ngCameras == QList<int> {2}) << '\n'
        << "leftovers=" << leftovers(QDir::current()).join(' ') << '\n';
    return 0;
}

} // namespace

class TestStoredAlarm : public QObject
{
    Q_OBJECT

private slots:
    void aFolderInTheWaySaysWhy();
    void aFullDiskKeepsTheAlarmStoredBefore();
};

// As root no permission stops a write; a folder where the file should be does.
void TestStoredAlarm::aFolderInTheWaySaysWhy()
{
    WorkFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkdir(StoredAlarm::fileName()));
    QString error;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("could not be kept")));
    const StoredAlarm alarm {1, 1, {0}};
    QVERIFY(!alarm.save(&error));
    QVERIFY2(error.contains(StoredAlarm::fileName()) && error.contains(QStringLiteral("rename")),
             qPrintable(error));
    QCOMPARE(leftovers(QDir::current()), QStringList());
}

void TestStoredAlarm::aFullDiskKeepsTheAlarmStoredBefore()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildOption), mountPoint.path()});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QMap<QString, QString> found;
    for (const QString &line : output.split('\n', Qt::SkipEmptyParts))
        found.insert(line.section('=', 0, 0), line.section('=', 1));
    if (child.exitCode() == kCannotMount)
        QSKIP(qPrintable(QStringLiteral("no tiny filesystem here: ")
                         + found.value(QStringLiteral("mount"))));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(found.value(QStringLiteral("firstSaved")), QStringLiteral("1"));
    QCOMPARE(found.value(QStringLiteral("secondSaved")), QStringLiteral("0"));
    QVERIFY2(found.value(QStringLiteral("error")).contains(StoredAlarm::fileName())
                     && found.value(QStringLiteral("error")).contains(qt_error_string(ENOSPC)),
             qPrintable(output));
    // The file still holds the alarm stored before, whole.
    QCOMPARE(found.value(QStringLiteral("kept")), QStringLiteral("1 1"));
    QCOMPARE(found.value(QStringLiteral("leftovers")), QString());
    // The mount was the child's alone.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChildOption) == 0)
        return fullDiskChild(QFile::decodeName(argv[2]));
    QCoreApplication app(argc, argv);
    TestStoredAlarm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storedalarm.moc"

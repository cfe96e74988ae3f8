/*
 * Runs the export as a chain on the GUI thread. start asks the operator, askForStick mounts and
 * lets the operator retry, and startCopy runs copyToStick on a worker thread. The watcher's
 * finished signal then turns its answer into finish. m_running blocks a second export while one is
 * in progress; it is cleared only in finish, which every path reaches. The worker walks the data
 * folder twice: first it counts files for the progress total, then it copies. It deletes test
 * frames only after a complete copy, and it always syncs and unmounts. sigProgress is emitted from
 * the worker thread.
 */
#include "records/dataexport.h"

#include "base/clock.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/panel.h"
#include "base/systemcommands.h"
#include "records/operationrecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtConcurrent>

namespace {

// Writing back a large folder to a slow stick can take a while.
constexpr int kSyncTimeoutMs = 120 * 1000;
constexpr int kUnmountTimeoutMs = 10 * 1000;

bool isDatabase(const QString &path)
{
    return path.endsWith(QLatin1String(".db"));
}

} // namespace

DataExport::DataExport(OperatorQuestion &question, MountFunction mount, QObject *parent)
    : QObject(parent), m_question(question), m_mount(mount ? std::move(mount) : mountUsbStick)
{
    // Registered so that Result can travel through queued signal connections.
    qRegisterMetaType<DataExport::Result>();
    connect(&m_copy, &QFutureWatcher<bool>::finished, this,
            [this] { finish(m_copy.result() ? Exported : Failed); });
}

DataExport::~DataExport()
{
    // The worker uses m_copied, m_total and this object's signals, so it must end before the
    // object does.
    m_copy.waitForFinished();
}

void DataExport::start()
{
    if (m_running)
        return;
    m_running = true;
    m_question.ask(text(Msg::ExportDataQuestion), this, [this](bool confirmed) {
        if (confirmed)
            askForStick();
        else
            finish(Cancelled);
    });
}

void DataExport::askForStick()
{
    // An empty root means that no stick could be mounted.
    const QString root = m_mount();
    if (!root.isEmpty()) {
        startCopy(root);
        return;
    }
    m_question.ask(text(Msg::NoUsbStick), this, [this](bool again) {
        if (again)
            askForStick();
        else
            finish(NoStick);
    });
}

void DataExport::startCopy(const QString &root)
{
    // Our own connections are closed so the databases are complete; every database is checked
    // before and after its copy, which also catches one changed by another thread meanwhile.
    OperationRecord::instance().FLushAll();
    // The target is root/<time stamp>/<name of the working folder>.
    const QString target =
            QDir(root).absoluteFilePath(Clock::now().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"))
                                        + QLatin1Char('/') + QDir::current().dirName());
    m_copy.setFuture(QtConcurrent::run([this, root, target] { return copyToStick(root, target); }));
}

bool DataExport::copyToStick(const QString &root, const QString &target)
{
    const QString data = QDir::current().absolutePath();
    const QString stick = QDir(root).canonicalPath();
    // Reset on each run because the object is reused.
    m_copied.clear();
    m_total = 0;
    QDirIterator files(data, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Files under the stick's own path are left out of the count, just as copyFolder skips
        // them. With no canonical stick path, every file counts.
        if (stick.isEmpty() || !QFileInfo(path).canonicalFilePath().startsWith(stick + '/'))
            ++m_total;
    }
    emit sigProgress(0, m_total);

    // If the target folder cannot be made, nothing is copied.
    const bool copied = QDir().mkpath(target) && copyFolder(data, target, stick);
    if (copied)
        deleteCopiedTestFrames();
    else
        qCritical("Export to %s incomplete; nothing was deleted", qPrintable(target));
    SystemCommands &commands = SystemCommands::instance();
    // Sync runs before umount so buffered writes reach the stick. Both also run after a failed
    // copy.
    commands.run(QStringLiteral("sync"), {}, kSyncTimeoutMs);
    commands.run(QStringLiteral("umount"), {root}, kUnmountTimeoutMs);
    return copied;
}

void DataExport::finish(Result result)
{
    // Cleared before the signals, so a receiver of sigFinished can start a new export.
    m_running = false;
    if (result == Exported) {
        const QString message = text(Msg::ExportSucceeded);
        qInfo("%s", qPrintable(message));
        emit sigNotice(message);
    }
    emit sigFinished(result);
}

// Copies what it can and answers whether everything arrived. Hidden files are the temporaries of
// files being written and are left out, as is the stick itself should it lie inside the folder.
bool DataExport::copyFolder(const QString &source, const QString &target, const QString &skip)
{
    // complete is placed last in each && so that later entries are still copied after one fails.
    bool complete = true;
    // Hidden files are excluded by leaving out QDir::Hidden. Symbolic links are excluded as well.
    const QFileInfoList entries = QDir(source).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        if (!entry.isDir()) {
            complete = copyFile(entry.absoluteFilePath(), destination) && complete;
        } else if (entry.canonicalFilePath() != skip) {
            const bool made = QDir().mkpath(destination);
            if (!made)
                qCritical("Export: %s cannot be created", qPrintable(destination));
            // A folder that cannot be created is not descended into.
            complete = made && copyFolder(entry.absoluteFilePath(), destination, skip) && complete;
        }
    }
    return complete;
}

bool DataExport::copyFile(const QString &source, const QString &target)
{
    QString error;
    if (isDatabase(source) && !Database::quickCheck(source, &error)) {
        qCritical("Export: %s fails its check and is not copied: %s", qPrintable(source),
                  qPrintable(error));
        return false;
    }
    // A file left by an earlier run is removed first, because QFile::copy does not overwrite.
    if (QFile::exists(target) && !QFile::remove(target)) {
        qCritical("Export: %s is in the way", qPrintable(target));
        return false;
    }
    QFile file(source);
    if (!file.copy(target)) {
        qCritical("Export: %s not copied: %s", qPrintable(source), qPrintable(file.errorString()));
        return false;
    }
    // The copy is checked again, which catches a database changed during the copy.
    if (isDatabase(source) && !Database::quickCheck(target, &error)) {
        qCritical("Export: the copy of %s fails its check: %s", qPrintable(source),
                  qPrintable(error));
        return false;
    }
    // Only files that arrived and passed their checks are listed, and only these may be deleted as
    // test frames.
    m_copied << source;
    emit sigProgress(m_copied.size(), m_total);
    return true;
}

// Test frames leave the panel with the export: those of the created cameras and the detections
// in use that reached the stick are deleted.
void DataExport::deleteCopiedTestFrames()
{
    // Only the cameraCount created cameras and the detectionCount detections in use are covered.
    for (int camera = 0; camera < cameraCount; ++camera) {
        for (int detection = 0; detection < detectionCount; ++detection) {
            // The trailing slash keeps the folder ".../1/" from matching files under ".../10/".
            const QString folder =
                    QDir(DataFolders::testFrameFolder(camera, detection)).absolutePath()
                    + QLatin1Char('/');
            for (const QString &file : qAsConst(m_copied)) {
                // A frame that cannot be removed is only logged. The export still counts as done.
                if (file.startsWith(folder) && !QFile::remove(file))
                    qWarning("Export: test frame %s cannot be removed", qPrintable(file));
            }
        }
    }
}

#include "moc_dataexport.cpp"

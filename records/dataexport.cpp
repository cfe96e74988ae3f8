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
#include <QFile>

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
{ }

DataExport::Result DataExport::exportData()
{
    if (!m_question.confirm(text(Msg::ExportDataQuestion)))
        return Cancelled;
    QString root = m_mount();
    while (root.isEmpty()) {
        if (!m_question.confirm(text(Msg::NoUsbStick)))
            return NoStick;
        root = m_mount();
    }

    // Our own connections are closed so the databases are complete; every database is checked
    // before and after its copy, which also catches one changed by another thread meanwhile.
    OperationRecord::instance().FLushAll();
    m_copied.clear();
    const QDir data = QDir::current();
    const QDir stick(root);
    const QString target =
            stick.absoluteFilePath(Clock::now().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"))
                                   + QLatin1Char('/') + data.dirName());
    const bool copied =
            QDir().mkpath(target) && copyFolder(data.absolutePath(), target, stick.canonicalPath());
    if (copied)
        deleteCopiedTestFrames();
    else
        qCritical("Export to %s incomplete; nothing was deleted", qPrintable(target));

    SystemCommands &commands = SystemCommands::instance();
    commands.run(QStringLiteral("sync"), {}, kSyncTimeoutMs);
    commands.run(QStringLiteral("umount"), {root}, kUnmountTimeoutMs);
    if (!copied)
        return Failed;
    const QString message = text(Msg::ExportSucceeded);
    qInfo("%s", qPrintable(message));
    emit sigNotice(message);
    return Exported;
}

// Copies what it can and answers whether everything arrived. Hidden files are the temporaries of
// files being written and are left out, as is the stick itself should it lie inside the folder.
bool DataExport::copyFolder(const QString &source, const QString &target, const QString &skip)
{
    bool complete = true;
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
    if (QFile::exists(target) && !QFile::remove(target)) {
        qCritical("Export: %s is in the way", qPrintable(target));
        return false;
    }
    QFile file(source);
    if (!file.copy(target)) {
        qCritical("Export: %s not copied: %s", qPrintable(source), qPrintable(file.errorString()));
        return false;
    }
    if (isDatabase(source) && !Database::quickCheck(target, &error)) {
        qCritical("Export: the copy of %s fails its check: %s", qPrintable(source),
                  qPrintable(error));
        return false;
    }
    m_copied << source;
    return true;
}

// Test frames leave the panel with the export: those of the created cameras and the detections
// in use that reached the stick are deleted.
void DataExport::deleteCopiedTestFrames()
{
    for (int camera = 0; camera < cameraCount; ++camera) {
        for (int detection = 0; detection < detectionCount; ++detection) {
            const QString folder =
                    QDir(DataFolders::testFrameFolder(camera, detection)).absolutePath()
                    + QLatin1Char('/');
            for (const QString &file : qAsConst(m_copied)) {
                if (file.startsWith(folder) && !QFile::remove(file))
                    qWarning("Export: test frame %s cannot be removed", qPrintable(file));
            }
        }
    }
}

#include "moc_dataexport.cpp"

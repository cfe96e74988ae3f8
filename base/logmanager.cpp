#include "base/logmanager.h"

#include "base/clock.h"
#include "base/panelsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <glog/logging.h>

namespace {

constexpr int kKeptLogFiles = 50;
constexpr int kKeptStdoutFiles = 10;
constexpr int kMaxLogFileMegabytes = 100;
constexpr int kFolderCheckIntervalMs = 60 * 1000;
constexpr qint64 kBytesPerMegabyte = 1024 * 1024;
// glog names its files <base><yyyyMMdd-hhmmss>.<process id><extension>.
const QString kInfoBase = QStringLiteral("log");
const QString kErrorBase = QStringLiteral("ERROR_");
const QString kFatalBase = QStringLiteral("FATAL_");
const QString kExtension = QStringLiteral(".log");
// Record location shown in every line: the messages come from all over the program.
const char *const kSourceFile = "logmanager";

void writeRecord(google::LogSeverity severity, const QByteArray &text)
{
    google::LogMessage(kSourceFile, 0, severity).stream() << text.constData();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    switch (type) {
    case QtDebugMsg:
        return;
    case QtInfoMsg:
        writeRecord(google::GLOG_INFO, message.toUtf8());
        return;
    case QtWarningMsg:
        writeRecord(google::GLOG_WARNING, message.toUtf8());
        return;
    case QtCriticalMsg:
        writeRecord(google::GLOG_ERROR, message.toUtf8());
        return;
    case QtFatalMsg:
        writeRecord(google::GLOG_FATAL, message.toUtf8());
        return;
    }
}

void writeCrashReport(const char *data, size_t size)
{
    writeRecord(google::GLOG_ERROR, QByteArray(data, static_cast<int>(size)));
}

QFileInfoList newestFirst(const QString &folder, const QStringList &patterns)
{
    return QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System,
                                      QDir::Time);
}

// The newest file of each destination that carries the process id: the ones glog has open.
// Files of the same process with older time stamps were closed when glog rotated.
QStringList filesBeingWritten(const QString &folder, qint64 processId)
{
    QStringList current;
    for (const QString &base : {kInfoBase, kErrorBase, kFatalBase}) {
        const QString pattern = QStringLiteral("%1*.%2%3").arg(base).arg(processId).arg(kExtension);
        const QStringList names =
                QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
        if (!names.isEmpty())
            current << names.constLast();
    }
    return current;
}

} // namespace

LogManager &LogManager::instance()
{
    static LogManager *manager = new LogManager; // lives until the process ends
    return *manager;
}

QString LogManager::logFolder()
{
    return QStringLiteral("./cnt_net/workspace/LOG/");
}

QString LogManager::stdoutFolder()
{
    return QStringLiteral("./cnt_net/workspace/log_stdout/");
}

void LogManager::archiveRunLogs(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &log : newestFirst(folder, {QStringLiteral("log*.log")})) {
        const QString archived = dir.filePath(
                QStringLiteral("glog_%1.txt")
                        .arg(Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss"))));
        if (QFileInfo::exists(archived))
            QFile::remove(log.filePath());
        else
            QFile::rename(log.filePath(), archived);
    }
}

void LogManager::pruneFolder(const QString &folder, int keep)
{
    const QFileInfoList files = newestFirst(folder, {QStringLiteral("*")});
    for (int i = files.size() - 1; i >= keep; --i)
        QFile::remove(files.at(i).filePath());
}

void LogManager::limitFolderSize(const QString &folder, qint64 limitBytes, qint64 processId)
{
    const QStringList spared = filesBeingWritten(folder, processId);
    const QFileInfoList files = newestFirst(folder, {QStringLiteral("*")});
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    int removed = 0;
    for (int i = files.size() - 1; i >= 0 && total > limitBytes; --i) {
        const QFileInfo &file = files.at(i);
        if (spared.contains(file.fileName()) || !QFile::remove(file.filePath()))
            continue;
        total -= file.size();
        ++removed;
    }
    if (removed > 0)
        qInfo("%d old log files removed to hold %s to %lld MB", removed, qUtf8Printable(folder),
              limitBytes / kBytesPerMegabyte);
}

void LogManager::checkFolderSize()
{
    limitFolderSize(logFolder(), m_folderLimitBytes, QCoreApplication::applicationPid());
}

LogManager::LogManager()
{
    const int limitMegabytes = PanelSettings::logFolderLimitMegabytes();
    m_folderLimitBytes = limitMegabytes * kBytesPerMegabyte;

    const QString folder = logFolder();
    QDir().mkpath(folder);
    archiveRunLogs(folder);
    pruneFolder(folder, kKeptLogFiles);
    checkFolderSize();
    pruneFolder(stdoutFolder(), kKeptStdoutFiles);

    qInstallMessageHandler(messageHandler);

    FLAGS_log_dir = folder.toStdString();
    FLAGS_logbufsecs = 0;
    // Several files fit under the limit, so that rotation leaves closed files to remove while
    // the current one grows.
    FLAGS_max_log_size = std::clamp(limitMegabytes / 4, 1, kMaxLogFileMegabytes);
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::NUM_SEVERITIES; // nothing is copied to standard error
    google::SetLogFilenameExtension(kExtension.toLatin1().constData());
    google::SetLogDestination(google::GLOG_INFO, (folder + kInfoBase).toStdString().c_str());
    // Warnings go to the info file: glog copies every record into the files of the lower
    // severities, and a warning file of the same base would collide with the info file.
    google::SetLogDestination(google::GLOG_WARNING, "");
    google::SetLogDestination(google::GLOG_ERROR, (folder + kErrorBase).toStdString().c_str());
    google::SetLogDestination(google::GLOG_FATAL, (folder + kFatalBase).toStdString().c_str());
    for (const google::LogSeverity severity :
         {google::GLOG_INFO, google::GLOG_WARNING, google::GLOG_ERROR, google::GLOG_FATAL})
        google::SetLogSymlink(severity, ""); // no links: they would count as log files

    static const QByteArray programName = QCoreApplication::applicationFilePath().toLatin1();
    google::InitGoogleLogging(programName.constData());
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(writeCrashReport);

    m_folderCheck.setInterval(kFolderCheckIntervalMs);
    connect(&m_folderCheck, &QTimer::timeout, this, &LogManager::checkFolderSize);
    m_folderCheck.start();
}

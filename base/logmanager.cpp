#include "base/logmanager.h"

#include "base/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <glog/logging.h>

namespace {

constexpr int kKeptLogFiles = 50;
constexpr int kKeptStdoutFiles = 10;
constexpr unsigned kMaxLogFileMegabytes = 100;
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

LogManager::LogManager()
{
    const QString folder = logFolder();
    QDir().mkpath(folder);
    archiveRunLogs(folder);
    pruneFolder(folder, kKeptLogFiles);
    pruneFolder(stdoutFolder(), kKeptStdoutFiles);

    qInstallMessageHandler(messageHandler);

    FLAGS_log_dir = folder.toStdString();
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = kMaxLogFileMegabytes;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::NUM_SEVERITIES; // nothing is copied to standard error
    google::SetLogFilenameExtension(".log");
    const std::string infoBase = (folder + QStringLiteral("log")).toStdString();
    google::SetLogDestination(google::GLOG_INFO, infoBase.c_str());
    // Warnings go to the info file: glog copies every record into the files of the lower
    // severities, and a warning file of the same base would collide with the info file.
    google::SetLogDestination(google::GLOG_WARNING, "");
    google::SetLogDestination(google::GLOG_ERROR,
                              (folder + QStringLiteral("ERROR_")).toStdString().c_str());
    google::SetLogDestination(google::GLOG_FATAL,
                              (folder + QStringLiteral("FATAL_")).toStdString().c_str());
    for (const google::LogSeverity severity :
         {google::GLOG_INFO, google::GLOG_WARNING, google::GLOG_ERROR, google::GLOG_FATAL})
        google::SetLogSymlink(severity, ""); // no links: they would count as log files

    static const QByteArray programName = QCoreApplication::applicationFilePath().toLatin1();
    google::InitGoogleLogging(programName.constData());
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(writeCrashReport);
}

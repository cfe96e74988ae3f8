// mm-makedata [--language INDEX] [--custom-process FILE] <folder>: prepares a data folder with
// the default parameter databases, so that a demo or a test starts like a freshly installed
// panel. Existing databases are left alone; --language sets the panel's language in them
// (0 Simplified Chinese, 1 English, 2 Traditional Chinese, 3 Japanese) as the language switch of
// the settings would, and --custom-process puts the panel into detection mode 3 with the custom
// IO process stored in FILE (the JSON text of the "CustomProcess" row).

#include "base/globals.h"
#include "cycle/customprocess.h"
#include "cycle/machinesignals.h"
#include "params/defaultdata.h"
#include "params/parametermanager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <optional>

namespace {

struct Changes
{
    std::optional<int> language;
    std::optional<QByteArray> process;

    bool any() const { return language || process; }
};

int usage()
{
    std::fprintf(stderr, "usage: mm-makedata [--language 0..3] [--custom-process FILE] <folder>\n");
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "mm-makedata: %s\n", qUtf8Printable(message));
    return 1;
}

// The process text of path, checked as start-up would check it: a process the monitor would
// refuse is not stored, so that a typing error shows here rather than as a held clamp.
std::optional<QByteArray> readProcess(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    CustomProcess::Config config;
    QString fault;
    if (!CustomProcess::parse(text, &config, &fault)) {
        *error = QStringLiteral("%1: %2").arg(path, fault);
        return std::nullopt;
    }
    return text;
}

// The changes go in one save, so that the mode and its process are never stored apart.
bool apply(const QString &folder, const Changes &changes, QString *error)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    ParameterManager &manager = ParameterManager::instance();
    bool saved = false;
    if (manager.initialize() == ParameterStatus::Ready) {
        SystemParameters &live = manager.live();
        QMap<QString, QString> rows;
        if (changes.language)
            languageIndex = *changes.language;
        if (changes.process) {
            live.detectionMode = live.detectionModeSetting = Machine::CustomSequence;
            // In mode 3 these switches still decide whether detections 0 and 1 run, and a
            // process is written for its steps to run.
            live.productDetectionEnabled = live.secondDetectionEnabled = 1;
            rows.insert(CustomProcess::rowName(), QString::fromUtf8(*changes.process));
        }
        saved = manager.saveSystemParameters(live, error, rows);
    } else {
        *error = QStringLiteral("the parameter database cannot be used");
    }
    manager.closeParameterDatabase();
    QDir::setCurrent(previous);
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption languageOption(QStringLiteral("language"), QString(),
                                            QStringLiteral("INDEX"));
    const QCommandLineOption processOption(QStringLiteral("custom-process"), QString(),
                                           QStringLiteral("FILE"));
    parser.addOptions({languageOption, processOption});
    if (!parser.parse(application.arguments()) || parser.positionalArguments().size() != 1)
        return usage();

    Changes changes;
    if (parser.isSet(languageOption)) {
        bool number = false;
        const int language = parser.value(languageOption).toInt(&number);
        if (!number || language < 0 || language > 3)
            return usage();
        changes.language = language;
    }
    QString error;
    if (parser.isSet(processOption)) {
        changes.process = readProcess(parser.value(processOption), &error);
        if (!changes.process)
            return fail(error);
    }
    const QString folder = parser.positionalArguments().first();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    if (!DefaultData::create(folder, &error) || (changes.any() && !apply(folder, changes, &error)))
        return fail(error);
    return 0;
}

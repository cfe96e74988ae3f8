// Stand-in for the monitor at the moment the power goes: saves the system parameters, or
// restores parameter groups, over and over in the data folder it is given until it is killed.
// Prints "ready" once the first round is complete, so the killer knows the folder holds one
// whole set.
//
// powercutchild save <folder>      alternates the parameter sets tagged 1 and 2
// powercutchild restore <folder>   alternates the groups "G1" and "G2"

#include "base/globals.h"
#include "datafolder.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "recordingcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

void announceReady()
{
    std::puts("ready");
    std::fflush(stdout);
}

[[noreturn]] void saveForever()
{
    ParameterManager &manager = ParameterManager::instance();
    SystemParameters record;
    manager.loadSystemParameters(record);
    // Hashed once, so that every round is spent writing.
    const QString passwords[] = {PasswordHash::protect(QStringLiteral("pw-1")),
                                 PasswordHash::protect(QStringLiteral("pw-2"))};
    for (int round = 0;; ++round) {
        const int tag = 1 + round % 2;
        tagRecord(record, tag, passwords[tag - 1]);
        if (!manager.saveSystemParameters(record))
            std::exit(3);
        if (round == 0)
            announceReady();
    }
}

[[noreturn]] void restoreForever()
{
    RecordingCommands commands; // a restore ends in a restart request; here it is only noted
    ParameterGroups groups;
    groups.setPauseBeforeRestart(false);
    for (int round = 0;; ++round) {
        const int position = round % 2;
        if (groups.restoreParameterGroup(QStringLiteral("G%1").arg(position + 1), position)
            != GroupResult::Done)
            std::exit(3);
        commands.calls.clear();
        if (round == 0)
            announceReady();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 || !QDir::setCurrent(arguments.at(2)))
        return 2;
    cameraCount = 2;
    detectionCount = 2;
    if (arguments.at(1) == QLatin1String("save"))
        saveForever();
    if (arguments.at(1) == QLatin1String("restore"))
        restoreForever();
    return 2;
}

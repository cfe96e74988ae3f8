#include "app/mapplication.h"
#include "app/startup.h"
#include "app/stopsignals.h"
#include "base/systemcommands.h"
#include "ui/diveduradi.h"
#include "ui/toolkit/boxquestion.h"

#include <QTextStream>
#include <QTimer>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << MOULDMONITOR_VERSION << '\n';
        return 0;
    }

    // Qt's own event dispatcher instead of GLib's: the serial link and the Modbus server answer
    // measurably faster with it, and nothing in the program shares its loop with GLib.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    Startup::configureMessages();
    int exitCode = 0;
    QString programPath;
    {
        MApplication application(argc, argv);
        const QStringList options = QCoreApplication::arguments().mid(1);
        // --area-editor and --settings open the area editor or the settings once the monitor
        // runs, for demonstrations.
        const bool areaEditor = options == QStringList {QStringLiteral("--area-editor")};
        const bool settings = options == QStringList {QStringLiteral("--settings")};
        if (!options.isEmpty() && !areaEditor && !settings) {
            QTextStream(stderr) << "usage: mouldmonitor [--version | --area-editor | --settings]\n";
            return 2;
        }
        programPath = QCoreApplication::applicationFilePath();
        BoxQuestion questions;
        Startup startup(questions);
        if (startup.run()) {
            if (areaEditor)
                QTimer::singleShot(0, startup.window(), &DiVeDuradi::SlotAdjustArea);
            if (settings)
                QTimer::singleShot(0, startup.window(), &DiVeDuradi::SlotSystemPara);
            exitCode = MApplication::exec();
        } else if (StopSignals::requested())
            exitCode = 0;
        else if (!SystemCommands::restartRequested())
            exitCode = 1;
    }
    if (SystemCommands::restartRequested())
        SystemCommands::reexecute(programPath);
    return exitCode;
}

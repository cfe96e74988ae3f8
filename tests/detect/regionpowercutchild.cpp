// Stand-in for the monitor at the moment the power goes: stores camera 0's regions in
// "PARAM.db" of the data folder it is given, alternating the sets tagged 1 and 2, until it is
// killed. Prints "ready" once the first set is stored whole, so the killer knows the file holds
// one.
//
// regionpowercutchild <folder>

#include "base/database.h"
#include "detect/cameraregionset.h"
#include "powercutregions.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2 || !QDir::setCurrent(arguments.at(1)))
        return 2;
    const SystemParameters parameters = PowerCutRegions::parameters();
    CameraRegionSet sets[2] {{0, VisibleCamera, &parameters}, {0, VisibleCamera, &parameters}};
    PowerCutRegions::fill(sets[0], 1);
    PowerCutRegions::fill(sets[1], 2);
    QSqlDatabase database = Database::open(QStringLiteral("PARAM.db"), nullptr, true);
    for (int round = 0;; ++round) {
        QString error;
        if (!sets[round % 2].saveRegions(database, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 3;
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

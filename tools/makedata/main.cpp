// mm-makedata <folder>: prepares a data folder with the default parameter databases, so that a
// demo or a test starts like a freshly installed panel. Existing databases are left alone.

#include "params/defaultdata.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: mm-makedata <folder>\n");
        return 2;
    }
    QString error;
    if (!QDir().mkpath(arguments.at(1)) || !DefaultData::create(arguments.at(1), &error)) {
        std::fprintf(stderr, "mm-makedata: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}

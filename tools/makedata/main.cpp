// mm-makedata [--language INDEX] <folder>: prepares a data folder with the default parameter
// databases, so that a demo or a test starts like a freshly installed panel. Existing databases
// are left alone; --language sets the panel's language in them (0 Simplified Chinese, 1 English,
// 2 Traditional Chinese, 3 Japanese) as the language switch of the settings would.

#include "base/globals.h"
#include "params/defaultdata.h"
#include "params/parametermanager.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mm-makedata [--language 0..3] <folder>\n");
    return 2;
}

bool setLanguage(const QString &folder, int language, QString *error)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    ParameterManager &manager = ParameterManager::instance();
    bool saved = false;
    if (manager.initialize() == ParameterStatus::Ready) {
        languageIndex = language;
        saved = manager.saveSystemParameters(manager.live(), error);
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
    QStringList arguments = application.arguments().mid(1);
    int language = -1;
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("--language")) {
        bool number = false;
        language = arguments.at(1).toInt(&number);
        if (!number || language < 0 || language > 3)
            return usage();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1)
        return usage();
    const QString folder = arguments.at(0);
    QString error;
    if (!QDir().mkpath(folder) || !DefaultData::create(folder, &error)
        || (language >= 0 && !setLanguage(folder, language, &error))) {
        std::fprintf(stderr, "mm-makedata: %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}

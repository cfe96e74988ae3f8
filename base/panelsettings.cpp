#include "base/panelsettings.h"

#include <QSettings>

QString PanelSettings::filePath()
{
    return QStringLiteral("./panel.ini");
}

QVariant PanelSettings::value(const QString &key, const QVariant &defaultValue)
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

bool PanelSettings::panelMode()
{
    return value(QStringLiteral("panelMode"), false).toBool();
}

bool PanelSettings::genicamCameras()
{
    return value(QStringLiteral("genicamCameras"), panelMode()).toBool();
}

QString PanelSettings::gpioLibrary()
{
    return value(QStringLiteral("gpioLibrary"), QStringLiteral("libLDIO_DLL.so")).toString();
}

QString PanelSettings::backlightControlFile()
{
    return value(QStringLiteral("backlightControlFile"),
                 QStringLiteral("/sys/class/backlight/intel_backlight/bl_power"))
            .toString();
}

namespace {

int positiveMegabytes(const QString &key, int defaultMegabytes)
{
    bool ok = false;
    const int megabytes = PanelSettings::value(key, defaultMegabytes).toString().toInt(&ok);
    return ok && megabytes > 0 ? megabytes : defaultMegabytes;
}

} // namespace

int PanelSettings::logFolderLimitMegabytes()
{
    return positiveMegabytes(QStringLiteral("logFolderLimitMB"), 300);
}

int PanelSettings::minFreeSpaceMegabytes()
{
    return positiveMegabytes(QStringLiteral("minFreeSpaceMB"), 300);
}

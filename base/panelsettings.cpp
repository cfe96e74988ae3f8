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

int PanelSettings::logFolderLimitMegabytes()
{
    constexpr int kDefaultMegabytes = 300;
    bool ok = false;
    const int megabytes =
            value(QStringLiteral("logFolderLimitMB"), kDefaultMegabytes).toString().toInt(&ok);
    return ok && megabytes > 0 ? megabytes : kDefaultMegabytes;
}

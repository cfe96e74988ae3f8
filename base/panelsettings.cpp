/*
 * Reads installation settings from panel.ini in the working folder, opening the file anew on every
 * call, so an edited value takes effect at the next read without a restart.
 */
#include "base/panelsettings.h"

#include <QSettings>
#include <QtDebug>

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
    // Without a genicamCameras key, the answer follows panelMode.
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

int PanelSettings::positiveNumber(const QString &key, int defaultValue)
{
    // The value is read as text so that a non-numeric entry fails toInt: " 0", "abc" or "-5" give
    // the default, while " 42 " gives 42.
    const QString stored = value(key, defaultValue).toString();
    bool ok = false;
    const int number = stored.trimmed().toInt(&ok);
    if (ok && number > 0)
        return number;
    qWarning("%s: \"%s\" in %s is not a positive number; %d is used", qUtf8Printable(key),
             qUtf8Printable(stored), qUtf8Printable(filePath()), defaultValue);
    return defaultValue;
}

int PanelSettings::logFolderLimitMegabytes()
{
    return positiveNumber(QStringLiteral("logFolderLimitMB"), 300);
}

int PanelSettings::minFreeSpaceMegabytes()
{
    return positiveNumber(QStringLiteral("minFreeSpaceMB"), 300);
}

#pragma once

#include <QString>
#include <QVariant>

// Installation settings of the panel, read from "panel.ini" in the working folder before the
// parameter database is open: whether this is the installed panel (which alone may run host
// commands), device paths, libraries and ports. Every key has the documented value as default,
// so a development machine or a test needs no file at all.
class PanelSettings
{
public:
    static QString filePath();
    static QVariant value(const QString &key, const QVariant &defaultValue);
    // A setting that must be a positive whole number; anything else gives the default, with a
    // log line naming the key, so that a typing error cannot turn a limit into 0.
    static int positiveNumber(const QString &key, int defaultValue);

    // Off unless the installed panel turns it on: only then are reboot, mount, the backlight
    // and the other host commands really carried out.
    static bool panelMode();
    // Whether GigE Vision and USB3 Vision cameras are searched at start-up: on the installed
    // panel unless it is turned off. The search broadcasts on every network interface, which a
    // development machine or a test must not do.
    static bool genicamCameras();
    static QString gpioLibrary();
    static QString backlightControlFile();
    // Most the log folder may hold, in MB; a value that is not a positive number gives the default.
    static int logFolderLimitMegabytes();
    // Free space on the data folder's disk below which the panel warns, in MB; a value that is
    // not a positive number gives the default.
    static int minFreeSpaceMegabytes();
};

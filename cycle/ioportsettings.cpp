/*
 * Reads the device path and stall limit from the panel settings, with the struct's defaults as
 * fallback.
 */
#include "cycle/ioportsettings.h"

#include "base/panelsettings.h"

QString IoPortSettings::defaultDevicePath(int ioPort)
{
    // ioPort 2 gives "/dev/ttyS2".
    return QStringLiteral("/dev/ttyS%1").arg(ioPort);
}

IoPortSettings IoPortSettings::fromPanel(int ioPort)
{
    IoPortSettings settings;
    settings.devicePath =
            PanelSettings::value(QStringLiteral("ioDevice"), defaultDevicePath(ioPort)).toString();
    settings.judgeStallLimitMs = PanelSettings::positiveNumber(QStringLiteral("judgeStallLimitMs"),
                                                               settings.judgeStallLimitMs);
    return settings;
}

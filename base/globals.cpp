/*
 * Gives the process-wide state its start values and hands out the shared mutexes and the palette
 * list through functions whose local statics are built on the first call, so a caller never sees
 * an object that has not been constructed yet.
 */
#include "base/globals.h"

int languageIndex = 0;
int cameraCount = 0;
bool simulationMode = false;
int detectionCount = 2;
bool gpioAvailable = true;
bool screenOff = false;

int sanitizedLanguageIndex(int index)
{
    // An index of 4 or -1 gives 0, while 0 to 3 pass through unchanged.
    return index >= 0 && index < kLanguageCount ? index : 0;
}

QMutex &ioStateMutex()
{
    static QMutex mutex;
    return mutex;
}

QMutex &imageQueueMutex()
{
    static QMutex mutex;
    return mutex;
}

const QStringList &thermalPaletteNames()
{
    // Built once on the first call; inserting or reordering names changes which palette each
    // existing index stands for.
    static const QStringList names = {
            QStringLiteral("彩虹色编码"), QStringLiteral("热金属编码"),
            QStringLiteral("白热编码"),   QStringLiteral("黑热编码"),
            QStringLiteral("AUTUMN"),     QStringLiteral("BONE"),
            QStringLiteral("JET"),        QStringLiteral("WINTER"),
            QStringLiteral("RAINBOW"),    QStringLiteral("OCEAN"),
            QStringLiteral("SUMMER"),     QStringLiteral("SPRING"),
            QStringLiteral("COOL"),       QStringLiteral("HSV"),
            QStringLiteral("PINK"),       QStringLiteral("HOT"),
            QStringLiteral("PARULA"),     QStringLiteral("MAGMA"),
            QStringLiteral("INFERNO"),    QStringLiteral("PLASMA"),
            QStringLiteral("VIRIDIS"),    QStringLiteral("CIVIDIS"),
            QStringLiteral("TWILIGHT"),   QStringLiteral("TWILIGHT_SHIFTED"),
            QStringLiteral("TURBO"),      QStringLiteral("DEEPGREEN"),
    };
    return names;
}

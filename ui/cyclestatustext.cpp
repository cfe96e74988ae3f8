/*
 * Builds a camera panel's coloured status line from a DetectionCycle: the cycle state chooses the
 * wording and colour, the first running delay's remaining time is appended, and the result is
 * wrapped in a font tag.
 */
#include "ui/cyclestatustext.h"

#include "cycle/detectioncycle.h"

#include <QObject>

QString cycleStatusText(const DetectionCycle &cycle, int camera)
{
    QString state;
    QString colour = QStringLiteral("#00FF00");
    // Cycle state outranks detection phase; green stays for counting, evaluated and waiting.
    if (cycle.cycleState() == DetectionCycle::Sampling) {
        state = QObject::tr("取样中");
        colour = QStringLiteral("cyan");
    } else if (cycle.cycleState() == DetectionCycle::Stopped) {
        state = QObject::tr("停止中");
        colour = QStringLiteral("#FF0000");
    } else if (cycle.detectionPhase() == DetectionCycle::Counting) {
        state = QObject::tr("检测中");
    } else if (cycle.detectionPhase() == DetectionCycle::Evaluated) {
        state = QObject::tr("检测完");
    } else {
        state = QObject::tr("等待中");
    }
    // camera is zero-based, so camera 0 reads as 1.
    QString line = QObject::tr("%1号相机 %2 %3")
                           .arg(camera + 1)
                           .arg(cycle.detectionName(cycle.currentDetection()), state);
    // The first running delay is the one counting down.
    for (int k = 0; k < kDetections; ++k) {
        if (!cycle.isDelayRunning(k))
            continue;
        // Remainders of 0.02 or less are not printed but still end the search; 1.2345 prints as
        // "1.23".
        if (cycle.remainingDelay(k) > 0.02)
            line += QLatin1Char(' ') + QString::number(cycle.remainingDelay(k), 'g', 3);
        break;
    }
    return QStringLiteral("<font style='color:%1;'>%2</font>").arg(colour, line);
}

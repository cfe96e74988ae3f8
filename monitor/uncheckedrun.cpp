/*
 * Keeps the unchecked-run decisions in one parameter row as space-separated decimal masks. load
 * parses them, store writes the same form back, and stillNeeded trims them to the detections that
 * the cycle still reports as having no regions.
 */
#include "monitor/uncheckedrun.h"

#include "params/parametermanager.h"

#include <QStringList>
#include <QtDebug>

namespace UncheckedRun {

QString rowName()
{
    return QStringLiteral("UncheckedRun");
}

DetectionCycle::UncheckedDecisions load(QSqlDatabase database)
{
    DetectionCycle::UncheckedDecisions decisions {};
    const std::optional<QString> stored = ParameterManager::readRow(database, rowName());
    if (!stored)
        return decisions;
    const QStringList fields = stored->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A count that does not match the array size rejects the whole row instead of filling part of
    // it. With eight positions, "5 0 0 0 0 0 0 0" lets detections 0 and 2 of camera 0 run
    // unchecked.
    if (fields.size() != int(decisions.size())) {
        qWarning("%s: \"%s\" is not %d numbers; no detection runs unchecked",
                 qUtf8Printable(rowName()), qUtf8Printable(*stored), int(decisions.size()));
        return {};
    }
    for (int c = 0; c < fields.size(); ++c) {
        bool ok = false;
        const uint bits = fields.at(c).toUInt(&ok);
        // Each mask must fit the quint8 that holds it.
        if (!ok || bits > 0xFF) {
            qWarning("%s: \"%s\" is not a detection mask; no detection runs unchecked",
                     qUtf8Printable(rowName()), qUtf8Printable(*stored));
            return {};
        }
        decisions[size_t(c)] = quint8(bits);
    }
    return decisions;
}

bool store(QSqlDatabase database, const DetectionCycle::UncheckedDecisions &decisions,
           QString *error)
{
    QStringList fields;
    for (quint8 bits : decisions)
        fields << QString::number(bits);
    return ParameterManager::storeRow(database, rowName(), fields.join(QLatin1Char(' ')), error);
}

DetectionCycle::UncheckedDecisions stillNeeded(const DetectionCycle &cycle,
                                               DetectionCycle::UncheckedDecisions decisions)
{
    for (int c = 0; c < int(decisions.size()); ++c) {
        quint8 unchecked = 0;
        // For example, a stored 5 for a camera whose cycle now lists only detection 2 gives a mask
        // of 4, so the decision on detection 0 is dropped.
        for (int k : cycle.uncheckedDetections(c))
            unchecked |= quint8(1u << k);
        decisions[size_t(c)] &= unchecked;
    }
    return decisions;
}

} // namespace UncheckedRun

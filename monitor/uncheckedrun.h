#pragma once

#include "cycle/detectioncycle.h"

#include <QSqlDatabase>
#include <QString>

// The operator's decisions to run detections without regions unchecked, kept in the
// "UncheckedRun" row of the parameter database so that they go with the parameter group they
// were made in: eight numbers, one per camera position, bit j for detection j. A database
// replaced by factory defaults holds none, so nothing runs unchecked that nobody decided.
namespace UncheckedRun {

QString rowName();
// The stored decisions; none when the row is missing or does not read as eight numbers (logged).
DetectionCycle::UncheckedDecisions load(QSqlDatabase database);
bool store(QSqlDatabase database, const DetectionCycle::UncheckedDecisions &decisions,
           QString *error = nullptr);
// Decisions on detections that have regions again are dropped: a detection that lost them later
// must be decided anew.
DetectionCycle::UncheckedDecisions stillNeeded(const DetectionCycle &cycle,
                                               DetectionCycle::UncheckedDecisions decisions);

} // namespace UncheckedRun

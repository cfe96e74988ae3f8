#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// One judged region's entry in the check record handed to the communication manager.
struct RegionReportEntry
{
    // "camera;detection;region", camera and detection 0-based.
    QString key;
    // Region index, function, result, first, second and third parameter, and the detection's
    // running verdict after this region.
    std::array<int, 7> values {};
};

// What judging one detection on one camera produced for the cycle to pass on: the check record
// (communication manager), the result row (production statistics), the temperatures measured
// (register map) and the operation-record lines of regions that could not run.
struct DetectionReport
{
    int camera = 0;
    int detection = 0;
    // "camera;detection"
    QString key;
    QVector<RegionReportEntry> entries;
    // Per judged region the numbers of the result row; empty for black and white area,
    // similarity and white number regions.
    QVector<QVector<int>> numbers;
    // Per judged region its own verdict (1 OK).
    QVector<int> regionFlags;
    QVector<int> temperatures;
    // "REG RUN ERROR = camera, detection, code"
    QStringList recordLines;
    bool resultOk = true;

    // The statistics receive a row only when some region was judged.
    bool hasResultRow() const { return !numbers.isEmpty() || !regionFlags.isEmpty(); }
};

Q_DECLARE_METATYPE(DetectionReport)

#pragma once

#include <QJsonObject>

// What a thermal camera answers for the temperature regions it was given. The detection engine
// asks it for every temperature region it judges.
class TemperatureSource
{
public:
    virtual ~TemperatureSource() = default;

    // request is {"detect": detection index, "funcNO": region index}. The answer holds "value"
    // (degrees C) and, when the camera locates the hottest or coldest point, "point_x" and
    // "point_y" as fractions of the frame's width and height. A camera that cannot answer gives
    // an empty object, which reads as 0 degrees.
    virtual QJsonObject queryTemperature(const QJsonObject &request) = 0;
};

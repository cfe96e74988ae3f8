/*
 * Builds the operation-record lines for region edits by comparing two region sets of one
 * detection, number by number. Each function whose parameters are spelled out is a Family in a
 * static table. Its readers pull values out of the three parameter words: one order feeds the
 * description of an added or deleted region, another feeds the per-parameter change parts. lines
 * decides whether a region was added, deleted or changed. changeLine and parameterChanges assemble
 * the changed case, and filled drops the parts into the message pattern in placeholder order.
 */
#include "detect/regionchangelog.h"

#include "base/messagecatalogue.h"
#include "detect/cameraregionset.h"

#include <algorithm>
#include <vector>

namespace {

// Reads one parameter out of a region's three words.
using Reader = int (*)(const Region &);

// One entry of a family's change list: the reader that extracts a value from a region, and the
// message that reports its old and new values.
struct Parameter
{
    Reader read;
    // ", X changed from %1 to %2".
    Msg::Entry changed;
};

// A function whose parameters the record spells out. The texts list the parameters in orders
// of their own, so each order is kept as its text's placeholders need it.
struct Family
{
    // Matched against a region's func by familyOf; a function missing from the table has no Family
    // and is only named.
    int function;
    Msg::Entry described;
    std::vector<Reader> describedOrder;
    Msg::Entry changes;
    std::vector<Parameter> changeOrder;
};

int minWH(const Region &region)
{
    return region.minWH;
}
int sensitivity(const Region &region)
{
    return region.sensitivity;
}
int area(const Region &region)
{
    return region.area;
}
// The spot and temperature readers split the same words in different ways, so which reader applies
// depends entirely on the family chosen by func.
int minGrey(const Region &region)
{
    return RegionValues::byteOf(region.minWH, 0);
}
int maxGrey(const Region &region)
{
    return RegionValues::byteOf(region.minWH, 1);
}
int emissivity(const Region &region)
{
    return RegionValues::lowHalf(region.minWH);
}
int compensation(const Region &region)
{
    return RegionValues::highHalf(region.minWH);
}
int lowAlarm(const Region &region)
{
    return RegionValues::lowHalf(region.sensitivity);
}
int temperatureType(const Region &region)
{
    return RegionValues::highHalf(region.sensitivity);
}
int highAlarm(const Region &region)
{
    return RegionValues::lowHalf(region.area);
}
int reflection(const Region &region)
{
    return RegionValues::highHalf(region.area);
}

const Family *familyOf(int function)
{
    // Positioning keeps its least match in minWH; the search speed and accuracy words are
    // stored but not used by the search.
    static const std::vector<Family> families {
            {SpotFunction,
             Msg::SpotDetectionParameters,
             {minGrey, maxGrey, sensitivity, area},
             Msg::SpotDetectionChanges,
             {{minGrey, Msg::ChangingMinGray},
              {maxGrey, Msg::ChangingMaxGray},
              {sensitivity, Msg::ChangingMinArea},
              {area, Msg::ChangingMaxArea}}},
            {DefectFunction,
             Msg::DefectDetectionParameters,
             {sensitivity, minWH, area},
             Msg::DefectDetectionChanges,
             {{sensitivity, Msg::ChangingSensitivity},
              {area, Msg::ChangingArea},
              {minWH, Msg::ChangingMinimumSize}}},
            {PositionFunction,
             Msg::TargetPositionParameters,
             {sensitivity, area, minWH},
             Msg::TargetPositioningChanges,
             {{sensitivity, Msg::ChangingSearchSpeed},
              {area, Msg::ChangingPositioningAccuracy},
              {minWH, Msg::ChangingLeastMatch}}},
            {TemperatureFunction,
             Msg::TemperatureAlarmParameters,
             {lowAlarm, highAlarm, emissivity, temperatureType, reflection, compensation},
             Msg::TemperatureAlarmChanges,
             {{lowAlarm, Msg::ChangingLowTemperatureAlarm},
              {highAlarm, Msg::ChangingHighTemperatureAlarm},
              {emissivity, Msg::ChangingEmissivity},
              {temperatureType, Msg::ChangingTemperatureType},
              {reflection, Msg::ChangingReflectionTemperature},
              {compensation, Msg::ChangingTemperatureCompensation}}},
    };
    // The table is static, so the returned pointer stays valid for the life of the program;
    // nullptr means the function's parameters are never spelled out.
    const auto found = std::find_if(families.begin(), families.end(),
                                    [function](const Family &f) { return f.function == function; });
    return found == families.end() ? nullptr : &*found;
}

// Fills the placeholders %1, %2, ... of pattern in order. The values hold no placeholders.
QString filled(QString pattern, const QStringList &values)
{
    // QString::arg replaces the lowest-numbered remaining placeholder, so each value fills the
    // next one. An empty value makes its placeholder vanish, which is how unchanged parameters
    // drop out: "A%1B%2" with {"x", ""} gives "AxB".
    for (const QString &value : values)
        pattern = pattern.arg(value);
    return pattern;
}

QString functionName(int function)
{
    const QString name = RegionValues::functionName(function);
    // A code no screen offers: the number still tells maintenance what was stored.
    return name.isEmpty() ? QString::number(function) : name;
}

QString shapeName(int shapeType)
{
    // Anything other than a ring or a polygon is reported as rectangular, including shape codes
    // the switch does not know.
    switch (shapeType) {
    case RingShape:
        return text(Msg::CircleShape);
    case PolygonShape:
        return text(Msg::PolygonShape);
    default:
        return text(Msg::RectangularShape);
    }
}

// The function with all its parameters, or its plain name.
QString description(const Region &region)
{
    const Family *family = familyOf(region.func);
    if (!family)
        return functionName(region.func);
    QStringList values;
    // Values follow describedOrder, which can differ from changeOrder; a defect region, for
    // example, is described as sensitivity, minWH, area.
    for (Reader read : family->describedOrder)
        values << QString::number(read(region));
    return filled(text(family->described), values);
}

// The parameters of the new function that differ, read from both regions as that function
// reads them; empty when none does or the function's parameters are not spelled out.
QString parameterChanges(const Region &before, const Region &after)
{
    // Both regions are read with the new function's family. After a switch from spot to defect,
    // the old minWH word is compared as a size even though it held grey bytes.
    const Family *family = familyOf(after.func);
    if (!family)
        return QString();
    QStringList parts;
    bool changed = false;
    for (const Parameter &parameter : family->changeOrder) {
        const int from = parameter.read(before);
        const int to = parameter.read(after);
        // Every parameter adds a part, empty when its values are equal, so the parts stay aligned
        // with the pattern's placeholders. A spot region whose min grey goes from 50 to 60 fills
        // only the first part and leaves three empty.
        parts << (from == to ? QString() : text(parameter.changed).arg(from).arg(to));
        changed = changed || from != to;
    }
    return changed ? filled(text(family->changes), parts) : QString();
}

bool sameRegion(const Region &a, const Region &b)
{
    // Both shapes are dereferenced, so each region must carry one. No line results only if
    // parameters, function, shape kind and geometry all match.
    return a.parameters() == b.parameters() && a.func == b.func && a.shapeType == b.shapeType
            && a.shape->sameAs(*b.shape);
}

QString changeLine(const Region &before, const Region &after, int number)
{
    const QString function = before.func == after.func
            ? text(Msg::FunctionIs) + functionName(after.func)
            : text(Msg::ChangingFunctionFrom) + functionName(before.func) + text(Msg::To)
                    + functionName(after.func);
    // Empty unless the geometry differs, so an edit that only changes parameters does not mention
    // the position.
    const QString moved =
            before.shape->sameAs(*after.shape) ? QString() : text(Msg::DetectionPositionModified);
    return filled(text(Msg::ChangedArea),
                  {shapeName(after.shapeType), QString::number(number), function,
                   parameterChanges(before, after), moved});
}

} // namespace

namespace RegionChangeLog {

QStringList lines(const CameraRegionSet &before, const CameraRegionSet &after, int detection,
                  const QString &prefix)
{
    QStringList result;
    const int oldCount = before.regionCount(detection);
    const int newCount = after.regionCount(detection);
    // Runs over the longer list. With 3 old and 2 new regions, numbers 1 and 2 are compared and
    // number 3 is reported as deleted.
    for (int k = 0; k < std::max(oldCount, newCount); ++k) {
        const int number = k + 1;
        if (k >= oldCount) {
            const Region &added = after.region(detection, k);
            result << prefix
                            + filled(text(Msg::AddedArea),
                                     {shapeName(added.shapeType), QString::number(number),
                                      description(added)});
        } else if (k >= newCount) {
            const Region &removed = before.region(detection, k);
            result << prefix
                            + filled(text(Msg::DeletedArea),
                                     {shapeName(removed.shapeType), QString::number(number),
                                      description(removed)});
        } else if (!sameRegion(before.region(detection, k), after.region(detection, k))) {
            result << prefix
                            + changeLine(before.region(detection, k), after.region(detection, k),
                                         number);
        }
    }
    return result;
}

} // namespace RegionChangeLog

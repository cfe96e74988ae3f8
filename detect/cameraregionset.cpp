/*
 * Keeps the regions of each detection of one camera, loads them from and saves them to a table of
 * name/value rows, and edits them: add, copy, delete, function changes, parameter words and moves.
 * Whenever a region's shape changes, refreshMask() rebuilds its mask and stamps a new serial, so
 * caches keyed on maskSerial rebuild too. Rows that fail to parse are listed per detection until a
 * save commits. Output numbers live in one array indexed by region index; appending, copying and
 * deleting change it only for detection 0. Each detection's ignore mask is kept as an image file
 * of the set's image size.
 */
#include "detect/cameraregionset.h"

#include "base/database.h"
#include "base/datafolders.h"
#include "detect/clustomrect.h"
#include "detect/imagefiles.h"
#include "detect/regionclamp.h"
#include "detect/repolygon.h"
#include "params/storednumbers.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace {

// The count row of a detection: its value holds the region count followed by kExtraValues extra
// numbers, e.g. detection 2 is named "detect2".
QString detectKey(int detection)
{
    return QStringLiteral("detect%1").arg(detection);
}

// A region row starts with minWH, sensitivity, area, function, shape type, output and point
// count; the shape's text follows.
constexpr int kRegionValues = 7;

// The row of one region, e.g. detection 1, region 4 is named "ROI1-4".
QString regionKey(int detection, int index)
{
    return QStringLiteral("ROI%1-%2").arg(detection).arg(index);
}

// A stored row that has lost its values reads as zeros, like a fresh one.
bool selectValue(QSqlQuery &query, const QString &table, const QString &key, QString *value)
{
    // False when the query fails or no row has the key; the value comes back as stored text and
    // the caller parses it.
    if (!Database::exec(query, QStringLiteral("select value from %1 where name=?").arg(table),
                        {key})
        || !query.next())
        return false;
    *value = query.value(0).toString();
    return true;
}

// How many regions an unreadable count stood for: a save writes the rows of the regions below
// the count and deletes the others in one transaction, so the highest stored region row tells.
// A row missing below it loads as the default rectangle, as with a readable count.
int storedRegionRows(QSqlQuery &query, const QString &table, int detection)
{
    int count = 0;
    QString value;
    // Every key is probed without stopping at a gap, so the count is the highest found index plus
    // one: rows ROI0-0 and ROI0-3 alone give 4.
    for (int k = 0; k < CameraRegionSet::kMaxRegions; ++k) {
        if (selectValue(query, table, regionKey(detection, k), &value))
            count = k + 1;
    }
    return count;
}

// Updates the row, or inserts it when there is none.
bool writeValue(QSqlQuery &query, const QString &table, const QString &key, const QString &value,
                QString *error)
{
    // An update that touches no row means the key is absent, so the row is inserted; a failure at
    // either step returns false with error filled.
    if (!Database::exec(query, QStringLiteral("update %1 set value=? where name=?").arg(table),
                        {value, key}, error))
        return false;
    if (query.numRowsAffected() > 0)
        return true;
    return Database::exec(query, QStringLiteral("insert into %1 values(?, ?)").arg(table),
                          {key, value}, error);
}

} // namespace

CameraRegionSet::CameraRegionSet(int camera, int cameraType, const SystemParameters *parameters)
    : m_camera(camera), m_cameraType(cameraType), m_parameters(parameters)
{ }

void CameraRegionSet::setImageSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

const Region &CameraRegionSet::region(int detection, int index) const
{
    return m_detections.at(detection).regions.at(index);
}

ROIInterface &CameraRegionSet::shape(int detection, int index)
{
    return *m_detections.at(detection).regions.at(index).shape;
}

void CameraRegionSet::refreshMask(Region &region)
{
    // One counter for the whole process, atomic, so no two masks share a serial; the first stamp
    // is 1, so 0 never matches a live mask.
    static QAtomicInteger<quint64> serial;
    region.mask = region.shape->mask();
    region.maskSerial = ++serial;
}

// The shape is copied through ROIInterface::copyOf and the mask rebuilt, so the copy gets its own
// serial and never hits a cache entry of the source.
Region CameraRegionSet::copyOfRegion(const Region &region)
{
    Region copy;
    copy.shape = ROIInterface::copyOf(*region.shape);
    copy.minWH = region.minWH;
    copy.sensitivity = region.sensitivity;
    copy.area = region.area;
    copy.func = region.func;
    copy.shapeType = region.shapeType;
    refreshMask(copy);
    return copy;
}

// std::nullopt only when the query fails; a missing row, text that does not start with a number,
// or a count outside 0..kMaxRegions all give 0.
std::optional<int> CameraRegionSet::storedRegionCount(QSqlDatabase database, int camera,
                                                      int detection, QString *error)
{
    QSqlQuery query(database);
    if (!Database::exec(query,
                        QStringLiteral("select value from %1 where name=?")
                                .arg(DataFolders::regionTable(camera)),
                        {detectKey(detection)}, error))
        return std::nullopt;
    if (!query.next())
        return 0;
    QString value = query.value(0).toString();
    int count = 0;
    QTextStream(&value) >> count;
    // E.g. a stored "51" reads as 0 regions.
    return count < 0 || count > kMaxRegions ? 0 : count;
}

// Replaces everything held: outputs, extras and damage lists are reset first. Returns the
// detections whose count row is out of range; those load no regions.
QList<int> CameraRegionSet::loadRegions(int width, int height, QSqlDatabase database)
{
    setImageSize(width, height);
    const QString table = DataFolders::regionTable(m_camera);
    QSqlQuery query(database);
    // Passed to each shape's parser with the image size; pointCount is updated per region before
    // parsing.
    QJsonObject context {{QLatin1String("width"), width}, {QLatin1String("height"), height}};
    QList<int> damaged;
    m_outN.fill(0);
    for (int j = 0; j < kDetections; ++j) {
        Detection &detection = m_detections[j];
        detection.regions.clear();
        detection.extra.fill(0);
        detection.damagedRows.clear();

        int count = 0;
        QString value;
        // A missing count row is inserted as "0" so later saves find it; a failure of that insert
        // is not checked.
        if (selectValue(query, table, detectKey(j), &value)) {
            // Unreadable numbers read as 0 through value_or; the damage is noted below.
            const StoredNumbers stored(value, 1 + kExtraValues);
            count = stored.number(0).value_or(0);
            for (int i = 0; i < kExtraValues; ++i)
                detection.extra[i] = stored.number(i + 1).value_or(0);
            // An unreadable count is replaced by the number of stored region rows instead of 0, so
            // the regions are not lost.
            if (stored.isUnreadable(0))
                count = storedRegionRows(query, table, j);
            if (stored.isDamaged())
                noteDamage(
                        j, detectKey(j), stored,
                        stored.isUnreadable(0)
                                ? QStringLiteral("the %1 stored region rows are loaded").arg(count)
                                : QStringLiteral("the further values read as 0"));
        } else {
            Database::exec(query, QStringLiteral("insert into %1 values(?, ?)").arg(table),
                           {detectKey(j), QStringLiteral("0")});
        }
        // This branch only leaves the detection empty and marks the count row; no per-position
        // warning is written for it.
        if (count < 0 || count > kMaxRegions) {
            qWarning("Camera %d detection %d: stored region count %d is out of range", m_camera, j,
                     count);
            damaged.append(j);
            detection.damagedRows.append(detectKey(j));
            continue;
        }

        for (int k = 0; k < count; ++k) {
            Region region;
            const bool found = selectValue(query, table, regionKey(j, k), &value);
            // A missing row parses an empty string and falls to the default rectangle without
            // being listed as damaged.
            const StoredNumbers stored(found ? value : QString(), kRegionValues);
            if (found && stored.isDamaged())
                noteDamage(j, regionKey(j, k), stored,
                           QStringLiteral("the region is the default rectangle"));
            if (found && !stored.isDamaged()) {
                QTextStream stream(&value);
                int output = 0, pointCount = 0;
                // Read in the order of kRegionValues; the shape's own text follows in the same
                // stream.
                stream >> region.minWH >> region.sensitivity >> region.area >> region.func
                        >> region.shapeType >> output >> pointCount;
                // Output numbers index the machine outputs; anything else drives none.
                m_outN[k] = (output < 0 || output > kMaxOutput) ? 0 : output;
                region.shape = ROIInterface::create(region.shapeType);
                context.insert(QLatin1String("pointCount"), pointCount);
                region.shape->fromText(stream, context);
            } else {
                // Defaults of an unusable row: a defect rectangle from (50, 50) to (100, 100) with
                // minWH 3, sensitivity 25, area 100 and no output.
                region.minWH = 3;
                region.sensitivity = 25;
                region.area = 100;
                region.func = DefectFunction;
                region.shapeType = RectangleShape;
                m_outN[k] = 0;
                region.shape =
                        std::make_unique<ClustomRect>(QRect(QPoint(50, 50), QPoint(100, 100)));
            }
            // Normalised first so the mask is built from the final shape.
            region.shape->normalize();
            refreshMask(region);
            detection.regions.push_back(std::move(region));
        }
    }
    return damaged;
}

// One warning per unreadable position, counted from 1; the row joins the detection's damage list
// once per call.
void CameraRegionSet::noteDamage(int detection, const QString &row, const StoredNumbers &stored,
                                 const QString &instead)
{
    const QString table = DataFolders::regionTable(m_camera);
    for (int index : stored.unreadable())
        qWarning("Table %s, row %s, position %d holds \"%s\", not a number: %s until the row is "
                 "saved again",
                 qUtf8Printable(table), qUtf8Printable(row), index + 1,
                 qUtf8Printable(stored.field(index)), qUtf8Printable(instead));
    m_detections.at(detection).damagedRows.append(row);
}

int CameraRegionSet::damagedDetections() const
{
    // Bit j is set when detection j has damaged rows, e.g. damage in detections 0 and 2 gives 5.
    int mask = 0;
    for (int j = 0; j < kDetections; ++j)
        mask |= m_detections[j].damagedRows.isEmpty() ? 0 : 1 << j;
    return mask;
}

QStringList CameraRegionSet::damageTexts() const
{
    // At most five rows are named, e.g. seven damaged rows show five names and then " …".
    constexpr int kNamedRows = 5;
    QStringList texts;
    for (int j = 0; j < kDetections; ++j) {
        const QStringList &rows = m_detections[j].damagedRows;
        if (rows.isEmpty())
            continue;
        const QString named = rows.mid(0, kNamedRows).join(QStringLiteral(", "))
                + (rows.size() > kNamedRows ? QStringLiteral(" …") : QString());
        // Camera and detection numbers are shown counted from 1.
        texts << QObject::tr("相机%1检测%2：区域参数（%3）已损坏，请检查该检测的区域并保存。")
                         .arg(m_camera + 1)
                         .arg(j + 1)
                         .arg(named);
    }
    return texts;
}

// All rows are written in one transaction; any failure returns false before the commit, and the
// damage lists stay as they were.
bool CameraRegionSet::saveRegions(QSqlDatabase database, QString *error)
{
    const QString table = DataFolders::regionTable(m_camera);
    Transaction transaction(database);
    if (!transaction.isActive()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    QSqlQuery query(database);
    for (int j = 0; j < kDetections; ++j) {
        const Detection &detection = m_detections[j];
        // The count and then each extra value, separated by spaces, in the order loadRegions reads
        // them.
        QString detectValue = QString::number(detection.regions.size());
        for (int extra : detection.extra)
            detectValue += QLatin1Char(' ') + QString::number(extra);
        if (!writeValue(query, table, detectKey(j), detectValue, error))
            return false;

        // Rows of indexes at or above the region count are deleted, which keeps the gap-free
        // layout storedRegionRows depends on.
        for (int k = 0; k < kMaxRegions; ++k) {
            if (k >= int(detection.regions.size())) {
                if (!Database::exec(query, QStringLiteral("delete from %1 where name=?").arg(table),
                                    {regionKey(j, k)}, error))
                    return false;
                continue;
            }
            const Region &region = detection.regions[k];
            // Six numbers, each followed by a space, then the shape's text; the order matches the
            // stream reads in loadRegions.
            const QString regionValue = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                                                .arg(region.minWH)
                                                .arg(region.sensitivity)
                                                .arg(region.area)
                                                .arg(region.func)
                                                .arg(region.shapeType)
                                                .arg(m_outN[k])
                    + region.shape->toText();
            if (!writeValue(query, table, regionKey(j, k), regionValue, error))
                return false;
        }
    }
    if (!transaction.commit()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    // Damage is cleared only once the commit succeeds, since only then are the stored rows
    // rewritten.
    for (Detection &detection : m_detections)
        detection.damagedRows.clear();
    return true;
}

// The last region's function when the detection has regions; otherwise the first enabled function
// of this list, and DefectFunction when none is enabled.
int CameraRegionSet::defaultFunction(int detection) const
{
    const Detection &d = m_detections.at(detection);
    if (!d.regions.empty())
        return d.regions.back().func;
    for (int function : {SpotFunction, BlackAreaFunction, WhiteAreaFunction, SimilarityFunction,
                         WhiteNumberFunction, TemperatureFunction}) {
        if (RegionValues::isEnabled(function, *m_parameters, m_cameraType))
            return function;
    }
    return DefectFunction;
}

// Callers check capacity first. Returns the new index; the new region becomes the only selected
// one.
int CameraRegionSet::appendRegion(int detection, std::unique_ptr<ROIInterface> shape)
{
    Detection &d = m_detections.at(detection);
    const int n = int(d.regions.size());
    Region region;
    region.shape = std::move(shape);
    region.shapeType = region.shape->shapeType();
    region.shape->normalize();
    refreshMask(region);
    region.func = defaultFunction(detection);
    // With regions present the new region copies the last one's parameters, matching its function
    // from defaultFunction; an empty detection takes the function's defaults.
    const RegionParameters parameters = n > 0
            ? d.regions.back().parameters()
            : RegionValues::defaults(region.func, true, region.parameters(), *m_parameters);
    region.minWH = parameters.minWH;
    region.sensitivity = parameters.sensitivity;
    region.area = parameters.area;
    // Only product-detection regions drive outputs, so only detection 0 clears the output at the
    // new index.
    if (detection == 0)
        m_outN[n] = 0;
    for (Region &other : d.regions)
        other.shape->setSelected(false);
    region.shape->setSelected(true);
    d.regions.push_back(std::move(region));
    return n;
}

int CameraRegionSet::addRegion(int detection, std::unique_ptr<ROIInterface> shape)
{
    if (!shape || isFull(detection))
        return -1;
    // Rectangles get ordered corners before their mask is built.
    if (auto *rectangle = dynamic_cast<ClustomRect *>(shape.get()))
        rectangle->setRect(RegionClamp::ordered(rectangle->rect()));
    return appendRegion(detection, std::move(shape));
}

int CameraRegionSet::addPolygon(int detection, const QVector<QPoint> &vertices)
{
    // Fewer than three vertices is no polygon; extra vertices beyond kMaxVertices - 1 are dropped.
    if (isFull(detection) || vertices.size() < 3)
        return -1;
    return appendRegion(detection,
                        std::make_unique<RePolygon>(vertices.mid(0, RePolygon::kMaxVertices - 1)));
}

int CameraRegionSet::copyRegion(int detection, int selected, int previous, const QPoint &point)
{
    Detection &d = m_detections.at(detection);
    const int count = int(d.regions.size());
    if (count == 0 || isFull(detection))
        return -1;
    // The copied region is the selected one when valid, else the previous one, else the last.
    const int source = (selected >= 0 && selected < count) ? selected
            : (previous >= 0 && previous < count)          ? previous
                                                           : count - 1;
    Region copy = copyOfRegion(d.regions[source]);
    const QRect from = copy.shape->rect();
    QRect to = from;
    // The copy is centred on point and clamped into the image; the shape then moves by the shift
    // of its top-left corner.
    to.moveCenter(point);
    to = RegionClamp::rect(to, m_width, m_height, true);
    copy.shape->moveBy(to.left() - from.left(), to.top() - from.top(), m_width, m_height);
    copy.shape->normalize();
    refreshMask(copy);
    const int n = count;
    // The copy drives the same output as its source.
    if (detection == 0)
        m_outN[n] = m_outN[source];
    for (Region &other : d.regions)
        other.shape->setSelected(false);
    copy.shape->setSelected(true);
    d.regions.push_back(std::move(copy));
    return n;
}

bool CameraRegionSet::deleteRegion(int detection, int index, QString *error)
{
    Detection &d = m_detections.at(detection);
    const int count = int(d.regions.size());
    if (index < 0 || index >= count)
        return false;
    const QRect removed = d.regions[index].shape->rect();
    // E.g. with four regions, deleting index 1 moves outputs 2 and 3 to 1 and 2; slot 3 keeps its
    // old value.
    d.regions.erase(d.regions.begin() + index);
    // Outputs belong to region indexes and only product-detection regions drive them.
    if (detection == 0)
        std::copy(m_outN.begin() + index + 1, m_outN.begin() + count, m_outN.begin() + index);
    if (d.ignoreMask.empty())
        return true;
    // The ignore mask is cleared under the removed region's bounding rectangle, clipped to the
    // mask, and the file is rewritten.
    const cv::Rect cleared = cv::Rect(removed.x(), removed.y(), removed.width(), removed.height())
            & cv::Rect(0, 0, d.ignoreMask.cols, d.ignoreMask.rows);
    d.ignoreMask(cleared).setTo(0);
    return saveIgnoreMask(detection, error);
}

bool CameraRegionSet::deleteAllRegions(int detection, QString *error)
{
    Detection &d = m_detections.at(detection);
    // The ignore mask is cleared as a whole and saved, but only when one is loaded.
    d.regions.clear();
    if (d.ignoreMask.empty())
        return true;
    return clearIgnoreMask(detection, error);
}

void CameraRegionSet::cycleFunction(int detection, int index)
{
    const int current = m_detections.at(detection).regions.at(index).func;
    // Codes run from 0 to LastFunction and wrap; the last step returns to the current code, so
    // with no other enabled function the current one is set again, and with none enabled nothing
    // changes.
    constexpr int kCodes = LastFunction + 1;
    for (int step = 1; step <= kCodes; ++step) {
        // The outer modulo keeps the code non-negative for a negative current value, e.g. with
        // LastFunction 6, current 6 and step 1 give 0.
        const int function = ((current + step) % kCodes + kCodes) % kCodes;
        if (RegionValues::isEnabled(function, *m_parameters, m_cameraType)) {
            setFunction(detection, index, function);
            return;
        }
    }
}

void CameraRegionSet::setFunction(int detection, int index, int function)
{
    Region &region = m_detections.at(detection).regions.at(index);
    // Switching function resets minWH, sensitivity and area to that function's defaults, computed
    // from the current parameters.
    const RegionParameters parameters =
            RegionValues::defaults(function, false, region.parameters(), *m_parameters);
    region.func = function;
    region.minWH = parameters.minWH;
    region.sensitivity = parameters.sensitivity;
    region.area = parameters.area;
}

// Only regions are replaced, by deep copies; extras, outputs and the ignore mask of the target
// stay.
void CameraRegionSet::copyDetection(int from, int to)
{
    const Detection &source = m_detections.at(from);
    Detection &target = m_detections.at(to);
    target.regions.clear();
    for (const Region &region : source.regions)
        target.regions.push_back(copyOfRegion(region));
}

void CameraRegionSet::copyDetectionRegions()
{
    // Mode 0 copies detection 0 to 1; modes 1 and 2 copy 1 to 3 and 0 to 2; other modes copy
    // nothing.
    switch (m_parameters->detectionMode) {
    case 0:
        copyDetection(0, 1);
        break;
    case 1:
    case 2:
        copyDetection(1, 3);
        copyDetection(0, 2);
        break;
    default:
        break;
    }
}

void CameraRegionSet::assignFrom(const CameraRegionSet &other)
{
    if (&other == this)
        return;
    // Camera type, parameters and ignore masks are not taken over.
    m_camera = other.m_camera;
    m_width = other.m_width;
    m_height = other.m_height;
    m_outN = other.m_outN;
    for (int j = 0; j < kDetections; ++j) {
        m_detections[j].extra = other.m_detections[j].extra;
        m_detections[j].damagedRows = other.m_detections[j].damagedRows;
        // Masks are rebuilt from the copied shapes: masks this set held for its former shapes
        // would not fit them.
        m_detections[j].regions.clear();
        for (const Region &region : other.m_detections[j].regions)
            m_detections[j].regions.push_back(copyOfRegion(region));
    }
}

bool CameraRegionSet::sameAs(const CameraRegionSet &other) const
{
    // Outputs are compared only up to the largest region count of any detection.
    size_t used = 0;
    for (int j = 0; j < kDetections; ++j) {
        const Detection &a = m_detections[j];
        const Detection &b = other.m_detections[j];
        if (a.extra != b.extra || a.regions.size() != b.regions.size())
            return false;
        for (size_t k = 0; k < a.regions.size(); ++k) {
            const Region &x = a.regions[k];
            const Region &y = b.regions[k];
            if (x.parameters() != y.parameters() || x.func != y.func || x.shapeType != y.shapeType
                || !x.shape->sameAs(*y.shape))
                return false;
        }
        used = std::max(used, a.regions.size());
    }
    // Outputs of indexes no detection uses are never stored.
    return std::equal(m_outN.begin(), m_outN.begin() + used, other.m_outN.begin());
}

void CameraRegionSet::setWord(int detection, int index, int Region::*word, int value, int page)
{
    Region &region = m_detections.at(detection).regions.at(index);
    // A spot region's minWH holds two bytes chosen by page; a temperature region's words hold two
    // halves chosen by page; other functions set the whole word.
    if (region.func == SpotFunction && word == &Region::minWH)
        region.minWH = RegionValues::withByte(region.minWH, page == 0 ? 0 : 1, value);
    else if (region.func == TemperatureFunction)
        region.*word = RegionValues::withHalf(region.*word, page != 0, value);
    else
        region.*word = value;
}

void CameraRegionSet::setMinWH(int detection, int index, int value, int page)
{
    setWord(detection, index, &Region::minWH, value, page);
}

void CameraRegionSet::setSensitivity(int detection, int index, int value, int page)
{
    setWord(detection, index, &Region::sensitivity, value, page);
}

void CameraRegionSet::setArea(int detection, int index, int value, int page)
{
    setWord(detection, index, &Region::area, value, page);
}

void CameraRegionSet::setOutN(int index, int output)
{
    // Out-of-range indexes or outputs are ignored without a report.
    if (index >= 0 && index < kMaxRegions && output >= 0 && output <= kMaxOutput)
        m_outN[index] = output;
}

// Needed after any direct edit through shape(), so the mask and its serial follow the new shape.
void CameraRegionSet::shapeChanged(int detection, int index)
{
    Region &region = m_detections.at(detection).regions.at(index);
    region.shape->normalize();
    refreshMask(region);
}

void CameraRegionSet::moveRegion(int detection, int index, int dx, int dy)
{
    ROIInterface &moved = shape(detection, index);
    moved.moveBy(dx, dy, m_width, m_height);
    // Non-polygons are pulled back inside the image after the move; polygons keep the position
    // moveBy gives them.
    if (moved.shapeType() != PolygonShape) {
        const QRect at = moved.rect();
        const QRect inside = RegionClamp::rect(at, m_width, m_height, true);
        moved.moveBy(inside.left() - at.left(), inside.top() - at.top(), m_width, m_height);
    }
    shapeChanged(detection, index);
}

void CameraRegionSet::loadIgnoreMasks(int detections)
{
    for (int j = 0; j < kDetections; ++j) {
        cv::Mat &mask = m_detections[j].ignoreMask;
        // Detections at or above the count used hold no mask.
        if (j >= detections) {
            mask.release();
            continue;
        }
        mask = ImageFiles::read(DataFolders::ignoreMaskFile(m_camera, j), m_width, m_height,
                                CV_8UC1);
        // An empty read gives an all-zero mask of the image size, so later clears and saves have a
        // mask to work on.
        if (mask.empty())
            mask = cv::Mat::zeros(m_height, m_width, CV_8UC1);
    }
}

bool CameraRegionSet::saveIgnoreMask(int detection, QString *error) const
{
    return ImageFiles::write(DataFolders::ignoreMaskFile(m_camera, detection),
                             m_detections.at(detection).ignoreMask, error);
}

bool CameraRegionSet::clearIgnoreMask(int detection, QString *error)
{
    cv::Mat &mask = m_detections.at(detection).ignoreMask;
    // A fresh zero mask of the current image size replaces the old one before the file is
    // rewritten.
    mask = cv::Mat::zeros(m_height, m_width, CV_8UC1);
    return saveIgnoreMask(detection, error);
}

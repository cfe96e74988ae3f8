/*
 * Keeps one Row per region of a detection and serves the rows to a table view. showDetection()
 * builds them from the region set's parameters and the detector's results, and clear() empties
 * them. Both replace the whole list between beginResetModel() and endResetModel(), so attached
 * views reread everything. data() centres every cell and paints the result column by its verdict,
 * every other column white. headerData() gives horizontal captions only.
 */
#include "ui/camerareportform_model.h"

#include "base/messagecatalogue.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"

#include <QColor>

namespace {

const QColor okColour(0x4C, 0xAF, 0x50);
const QColor ngColour(0xF4, 0x43, 0x36);

} // namespace

CameraReportForm_Model::CameraReportForm_Model(QObject *parent) : QAbstractTableModel(parent) { }

// Differs from RegionPanel::functionName() only for the temperature and angle correction
// functions.
QString CameraReportForm_Model::toolName(int function)
{
    // The report words the temperature and angle functions as results; any other code is
    // judged as a defect region.
    switch (function) {
    case TemperatureFunction:
        return QObject::tr("温度报警");
    case AngleCorrectionFunction:
        return QObject::tr("角度矫正");
    default: {
        const QString name = RegionValues::functionName(function);
        return name.isEmpty() ? ::text(Msg::Defect) : name;
    }
    }
}

// Rows are built in a local vector and moved in during the reset, so a view never sees a
// half-filled list.
void CameraReportForm_Model::showDetection(const CameraRegionSet &regions,
                                           const CameraDetector &detector, int detection)
{
    const SystemParameters &p = regions.parameters();
    QVector<Row> rows;
    const int count = regions.regionCount(detection);
    rows.reserve(count);
    for (int k = 0; k < count; ++k) {
        const Region &region = regions.region(detection, k);
        Row row;
        row.number = k + 1;
        row.tool = toolName(region.func);
        // A limit the function lacks stays 0. Temperature rows show the low halves of sensitivity
        // and area, the values the panel's sliders 1 and 2 edit as low and high alarm.
        switch (region.func) {
        case SimilarityFunction:
            row.lower = region.sensitivity;
            break;
        case SpotFunction:
            row.lower = region.sensitivity;
            row.upper = region.area;
            break;
        case TemperatureFunction:
            row.lower = RegionValues::lowHalf(region.sensitivity);
            row.upper = RegionValues::lowHalf(region.area);
            break;
        case DefectFunction:
            // The region's own area is shown only when the panel shows its area slider; otherwise
            // the system-wide alarm area is shown.
            row.upper = p.showAllAlgorithmParameters ? region.area : p.alarmArea;
            break;
        default:
            row.upper = region.area;
            break;
        }
        row.value = detector.regionResult(detection, k);
        row.ok = detector.regionOk(detection, k);
        rows << row;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CameraReportForm_Model::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int CameraReportForm_Model::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows or columns.
    return parent.isValid() ? 0 : m_rows.size();
}

int CameraReportForm_Model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CameraReportForm_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::ForegroundRole)
        return index.column() == ResultColumn ? (row.ok ? okColour : ngColour) : QColor(Qt::white);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NumberColumn:
        return row.number;
    case ToolColumn:
        return row.tool;
    case LowerColumn:
        return row.lower;
    case UpperColumn:
        return row.upper;
    case ValueColumn:
        return row.value;
    default:
        // The only column past ValueColumn is ResultColumn.
        return row.ok ? QStringLiteral("OK") : QStringLiteral("NG");
    }
}

QVariant CameraReportForm_Model::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn:
        return QObject::tr("序号");
    case ToolColumn:
        return QObject::tr("检测工具");
    case LowerColumn:
        return QObject::tr("下限");
    case UpperColumn:
        return QObject::tr("上限");
    case ValueColumn:
        return QObject::tr("检测值");
    default:
        return QObject::tr("结果");
    }
}

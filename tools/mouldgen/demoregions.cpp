/*
 * Writes the demo defect regions into the data folder's PARAM.db. DemoRegions::write names the
 * database and closes it after writeRegions has run, whether or not that succeeded. writeRegions
 * first rewrites the filter size and alarm area in the system4 row, then, camera by camera, loads
 * the stored regions, replaces those of every product and empty-mould detection with one region
 * per cavity box, and saves them. The SystemParameters handed to each CameraRegionSet carry the
 * same limits that were written to the row; the first failure stops the work.
 */
#include "demoregions.h"

#include "base/database.h"
#include "detect/cameraregionset.h"
#include "detect/clustomrect.h"
#include "mouldimagegenerator.h"

#include <QDir>
#include <QSqlQuery>

namespace {

constexpr int kFilterSize = 5;
constexpr int kAlarmArea = 30;
constexpr int kSensitivity = 50;
// Flash reaches a little over two units past a cavity's edge.
constexpr float kMarginUnits = 3.0f;

// Positions 2 and 3 of "system4" hold the filter size and alarm area every defect region uses.
bool setDefectLimits(const QSqlDatabase &database, QString *error)
{
    QSqlQuery query(database);
    if (!Database::exec(query, QStringLiteral("SELECT value FROM sysparam WHERE name = ?"),
                        {QStringLiteral("system4")}, error)
        || !query.next()) {
        // An error already set by the failed query is kept; this message covers only a query that
        // ran but found no row.
        if (error && error->isEmpty())
            *error = QStringLiteral("PARAM.db has no system4 row");
        return false;
    }
    // The row is split on spaces; the other fields are kept and joined back with single spaces.
    QStringList values = query.value(0).toString().split(QLatin1Char(' '));
    if (values.size() < 3) {
        *error = QStringLiteral("the system4 row is too short");
        return false;
    }
    values[1] = QString::number(kFilterSize);
    values[2] = QString::number(kAlarmArea);
    return Database::exec(query, QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"),
                          {values.join(QLatin1Char(' ')), QStringLiteral("system4")}, error);
}

bool writeRegions(const DemoSetOptions &options, const QString &path, QString *error)
{
    QSqlDatabase database = Database::open(path, error, true);
    if (!database.isOpen() || !setDefectLimits(database, error))
        return false;

    // Local parameters with the defect algorithm on and the same limits as the row; each
    // CameraRegionSet is given a pointer to them, and they outlive every set made in the loop.
    SystemParameters parameters;
    parameters.defectAlgorithmEnabled = 1;
    parameters.filterSize = kFilterSize;
    parameters.alarmArea = kAlarmArea;
    QList<int> detections;
    for (const auto scene :
         {MouldImageGenerator::Scene::Product, MouldImageGenerator::Scene::Empty})
        detections += DemoSet::sceneDetections(options, scene);
    // At most kCameraPositions cameras get regions, even when more cameras got frames.
    for (int camera = 0; camera < qMin(options.cameras, kCameraPositions); ++camera) {
        // Same size choice as DemoSet::write, so the boxes fit that camera's frames.
        const QSize size = options.sizes[camera % options.sizes.size()];
        const MouldImageGenerator generator(size, options.seed, camera);
        CameraRegionSet regions(camera, VisibleCamera, &parameters);
        // Loading first means detections outside the list keep their stored regions when the set
        // is saved.
        regions.loadRegions(size.width(), size.height(), database);
        for (int detection : qAsConst(detections)) {
            regions.deleteAllRegions(detection);
            for (const cv::Rect &box :
                 generator.cavityBoxes(int(kMarginUnits * generator.unit() + 0.5f))) {
                // addRegion returns the new region's index, which the sensitivity call needs.
                const int k = regions.addRegion(
                        detection,
                        std::make_unique<ClustomRect>(QRect(box.x, box.y, box.width, box.height)));
                regions.setSensitivity(detection, k, kSensitivity);
            }
        }
        if (!regions.saveRegions(database, error))
            return false;
    }
    return true;
}

} // namespace

bool DemoRegions::write(const DemoSetOptions &options, QString *error)
{
    // The database is opened and closed by this one path; close runs whether or not writing
    // succeeded.
    const QString path = QDir(options.folder).filePath(QStringLiteral("PARAM.db"));
    const bool written = writeRegions(options, path, error);
    Database::close(path);
    return written;
}

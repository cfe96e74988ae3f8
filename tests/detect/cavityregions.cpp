/*
 * Adds one rectangular defect region for each of four cavities to a single detection, all at one
 * sensitivity, and returns their indexes. It also supplies the judging parameters these regions go
 * with.
 */
#include "cavityregions.h"

#include "detect/clustomrect.h"

QList<int> addCavityRegions(CameraRegionSet &regions, int detection, int sensitivity)
{
    // QRect built from two corner points includes both corners, so each cavity is 186 x 166
    // pixels.
    const QRect cavities[] = {
            QRect(QPoint(90, 55), QPoint(275, 220)), QRect(QPoint(370, 55), QPoint(555, 220)),
            QRect(QPoint(90, 280), QPoint(275, 445)), QRect(QPoint(370, 280), QPoint(555, 445))};
    QList<int> added;
    for (const QRect &cavity : cavities) {
        // addRegion returns the new region's index, which setSensitivity needs and the caller
        // receives in cavity order.
        const int k = regions.addRegion(detection, std::make_unique<ClustomRect>(cavity));
        regions.setSensitivity(detection, k, sensitivity);
        added << k;
    }
    return added;
}

SystemParameters cavityJudgingParameters()
{
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 5;
    p.alarmArea = 30;
    p.maxTemplates = 2;
    p.exposeTime.fill(30);
    p.adjustPlus.fill(32);
    p.motionCorrection = -1;
    return p;
}

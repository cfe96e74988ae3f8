/*
 * Fills a region set with one of two large layouts told apart by a tag. Each detection gets a grid
 * of 100 x 150 boxes that cycles through polygon ellipse, rectangle and circle. Every position,
 * size and stored value is offset by the tag, and the region counts follow different rules for tag
 * 1 and tag 2.
 */
#include "powercutregions.h"

#include "detect/cameraregionset.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"

#include <QVector>
#include <cmath>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// Long polygon rows make every save large enough to be cut anywhere.
constexpr int kPolygonVertices = 400;

QVector<QPoint> ellipse(const QRect &box)
{
    QVector<QPoint> vertices;
    const QPointF centre = QRectF(box).center();
    for (int i = 0; i < kPolygonVertices; ++i) {
        // 400 evenly spaced angles, with each vertex rounded to the nearest pixel on the ellipse
        // inscribed in box.
        const double angle = 2 * M_PI * i / kPolygonVertices;
        vertices << QPoint(int(std::lround(centre.x() + box.width() / 2.0 * std::cos(angle))),
                           int(std::lround(centre.y() + box.height() / 2.0 * std::sin(angle))));
    }
    return vertices;
}

} // namespace

namespace PowerCutRegions {

SystemParameters parameters()
{
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    return p;
}

void fill(CameraRegionSet &set, int tag)
{
    set.setImageSize(kWidth, kHeight);
    for (int j = 0; j < kDetections; ++j) {
        // Tag 1 fills each detection up to the set's maximum; otherwise detection j gets 40 - j
        // regions, for example 40 for detection 0 and 39 for detection 1.
        const int count = tag == 1 ? CameraRegionSet::kMaxRegions : 40 - j;
        for (int k = 0; k < count; ++k) {
            // Ten boxes per row, 120 pixels apart, with rows 190 pixels apart. The tag moves x by
            // 5 per tag step and the detection moves y by 3 per detection.
            const QRect box(20 + (k % 10) * 120 + tag * 5, 20 + (k / 10) * 190 + j * 3, 100, 150);
            switch (k % 3) {
            case 0:
                // Widening by the tag makes the polygon's vertices differ between the two sets as
                // well as its position.
                set.addPolygon(j, ellipse(box.adjusted(0, 0, tag, 0)));
                break;
            case 1:
                set.addRegion(j, std::make_unique<ClustomRect>(box));
                break;
            default:
                set.addRegion(j, std::make_unique<Circle>(box.adjusted(0, 0, tag * 2, 0)));
                break;
            }
            // Each stored number mixes the tag with k or j, so the same row can never hold the
            // same values in both sets.
            set.setMinWH(j, k, tag * 100 + k);
            set.setSensitivity(j, k, tag * 10 + j);
            set.setArea(j, k, tag * 1000 + k);
        }
    }
}

} // namespace PowerCutRegions

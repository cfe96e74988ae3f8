#include "detect/alignment/perspectivewarp.h"
#include "tests/support/testscenes.h"

#include <QtTest>

namespace {

// A frame-to-template homography as registration estimates one: turned by degrees about the
// middle of size, moved, and with the perspective terms g and h that a slight tilt, or the
// noise of the estimate, leaves in the third row.
cv::Mat homography(cv::Size size, double degrees, cv::Point2d move, double g, double h)
{
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(size.width / 2.0f, size.height / 2.0f),
                                           degrees, 1.0);
    cv::Mat m = cv::Mat::eye(3, 3, CV_64F);
    turn.copyTo(m.rowRange(0, 2));
    m.at<double>(0, 2) += move.x;
    m.at<double>(1, 2) += move.y;
    m.at<double>(2, 0) = g;
    m.at<double>(2, 1) = h;
    return m;
}

cv::Point2d exactSource(const cv::Matx33d &inverse, cv::Point2d p)
{
    const cv::Vec3d q = inverse * cv::Vec3d(p.x, p.y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

// Every fourth position along a tile's side, and its last one.
std::vector<int> samples(int length)
{
    std::vector<int> positions;
    for (int i = 0; i < length - 1; i += 4)
        positions.push_back(i);
    positions.push_back(length - 1);
    return positions;
}

} // namespace

Q_DECLARE_METATYPE(cv::Mat)

class TestPerspectiveWarp : public QObject
{
    Q_OBJECT

private slots:
    void tilesStayWithinTolerance_data();
    void tilesStayWithinTolerance();
    void matchesWarpPerspective_data();
    void matchesWarpPerspective();
};

void TestPerspectiveWarp::tilesStayWithinTolerance_data()
{
    QTest::addColumn<cv::Mat>("homography");
    QTest::addColumn<int>("fewestTiles");
    QTest::addColumn<int>("mostTiles");
    const cv::Size size(2448, 2048);
    QTest::newRow("affine: tiles of the largest size")
            << homography(size, 2.0, {25, -15}, 0, 0) << 32 << 32;
    // What registration estimated for a frame that was only turned: the third row is noise
    // that moves the corners by more than a pixel, so the frame cannot be one affine tile.
    QTest::newRow("turned, estimate noise")
            << homography(size, 2.0, {25, -15}, 1.27e-7, 1.58e-7) << 16 << 512;
    QTest::newRow("slightly tilted") << homography(size, -4.0, {-30, 8}, -6e-7, 4e-7) << 64 << 1024;
    QTest::newRow("strongly tilted: exact in one piece")
            << homography(size, 1.0, {0, 0}, 2e-4, -1e-4) << 0 << 0;
    QTest::newRow("singular") << cv::Mat(cv::Mat::zeros(3, 3, CV_64F)) << 0 << 0;
}

// Every pixel of every tile is sampled from within kTolerance of where the exact perspective
// mapping would take it, and the tiles cover the output once.
void TestPerspectiveWarp::tilesStayWithinTolerance()
{
    QFETCH(cv::Mat, homography);
    QFETCH(int, fewestTiles);
    QFETCH(int, mostTiles);

    const cv::Size size(2448, 2048);
    const std::vector<PerspectiveWarp::Tile> tiles = PerspectiveWarp::tiles(homography, size);
    QVERIFY2(int(tiles.size()) >= fewestTiles && int(tiles.size()) <= mostTiles,
             qPrintable(QString::number(tiles.size())));
    if (tiles.empty())
        return;

    const cv::Matx33d inverse(cv::Mat(homography.inv()));
    cv::Mat covered(size, CV_32SC1, cv::Scalar(0));
    double worst = 0.0;
    for (const PerspectiveWarp::Tile &tile : tiles) {
        covered(tile.rect) += 1;
        for (const int y : samples(tile.rect.height)) {
            for (const int x : samples(tile.rect.width)) {
                const cv::Vec2d affine = tile.affine * cv::Vec3d(x, y, 1.0);
                const cv::Point2d exact = exactSource(inverse, tile.rect.tl() + cv::Point(x, y));
                worst = std::max(worst, cv::norm(cv::Point2d(affine[0], affine[1]) - exact));
            }
        }
    }
    QVERIFY2(worst <= PerspectiveWarp::kTolerance, qPrintable(QString::number(worst)));
    double least = 0.0;
    double most = 0.0;
    cv::minMaxLoc(covered, &least, &most);
    QCOMPARE(least, 1.0);
    QCOMPARE(most, 1.0);
}

void TestPerspectiveWarp::matchesWarpPerspective_data()
{
    QTest::addColumn<cv::Mat>("homography");
    const cv::Size size(2448, 2048);
    QTest::newRow("affine") << homography(size, 2.0, {25, -15}, 0, 0);
    QTest::newRow("turned, estimate noise") << homography(size, 2.0, {25, -15}, 1.27e-7, 1.58e-7);
    QTest::newRow("slightly tilted") << homography(size, -4.0, {-30, 8}, -6e-7, 4e-7);
    QTest::newRow("strongly tilted") << homography(size, 1.0, {0, 0}, 2e-4, -1e-4);
}

// The warp gives OpenCV's perspective warp: where a source position rounds to the next 1/32
// pixel, a grey value moves by at most 1/32 of the step between neighbours (255 at the frame's
// edge against the black border), rounded.
void TestPerspectiveWarp::matchesWarpPerspective()
{
    QFETCH(cv::Mat, homography);

    const cv::Mat frame = TestScenes::scene(cv::Size(2448, 2048));
    cv::Mat exact;
    cv::warpPerspective(frame, exact, homography, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    const cv::Mat ours = PerspectiveWarp::warp(frame, homography);
    QCOMPARE(ours.size(), frame.size());
    QCOMPARE(ours.type(), frame.type());

    cv::Mat difference;
    cv::absdiff(ours, exact, difference);
    const double largest = cv::norm(difference, cv::NORM_INF);
    const double differing = cv::countNonZero(difference) / double(frame.total());
    const QByteArray what =
            QStringLiteral("largest %1, differing %2 %").arg(largest).arg(100 * differing).toUtf8();
    QVERIFY2(largest <= 9.0, what.constData());
    QVERIFY2(differing < 0.01, what.constData());
}

QTEST_APPLESS_MAIN(TestPerspectiveWarp)
#include "tst_perspectivewarp.moc"

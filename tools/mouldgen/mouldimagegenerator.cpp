/*
 * Generates seeded synthetic grey frames of a mould face and its parts, built in stages. The
 * constructor plans the layout of plate, sprue, cavities, runners and fault cavity, then bakes the
 * steel face into height, albedo and illumination maps. For a scene and variant, a Surface is
 * cloned from the face, gets parts and at most one fault, and is shaded to a float image that is
 * cached under its key. render then moves, tilts, relights and adds noise to that cached image for
 * each frame. Each random stage draws from its own RNG stream keyed by seed, camera, purpose and
 * index, so draws in one stage never shift those of another.
 */
#include "mouldimagegenerator.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// What a random stream is drawn for; each purpose has its own stream.
enum Purpose { LayoutStream = 1, FaceStream, FaultStream, FrameStream };

// Scrambles a 64-bit value by adding a constant, then alternating xor-shifts and multiplications,
// so inputs that differ in one bit give unrelated outputs.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

cv::RNG stream(quint64 seed, int camera, Purpose purpose, int index = 0)
{
    // Chains mix over seed, camera, purpose and index, so each combination seeds its own RNG.
    // Equal arguments restart the same sequence, which is why pose(frame) and render(..., frame)
    // draw identical poses.
    return cv::RNG(mix(mix(mix(seed) ^ quint64(camera)) ^ quint64(purpose)) ^ quint64(index));
}

// Smooth noise of roughly -1..1 whose features are about cell pixels across.
cv::Mat lowFrequency(cv::RNG &rng, cv::Size size, float cell)
{
    // The coarse grid has one node per cell plus two, and at least two per axis so the resize has
    // something to interpolate. For example, at 640x480 the unit is 4.8 and cell 18u is 86.4,
    // giving 640/86.4 = 7 plus 2 = 9 columns.
    const int columns = std::max(2, int(size.width / cell) + 2);
    const int rows = std::max(2, int(size.height / cell) + 2);
    cv::Mat coarse(rows, columns, CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, -1.0, 1.0);
    cv::Mat fine;
    // Cubic interpolation of the coarse random grid gives a smooth field. Filling the grid
    // advances rng by rows*columns draws, which later draws from the same stream depend on.
    cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
    return fine;
}

// Fine noise stretched along x: the marks milling and polishing leave on steel.
cv::Mat brushed(cv::RNG &rng, cv::Size size, float unit)
{
    cv::Mat noise(size, CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 1.0);
    // Sigma 2.5*unit along x but only 0.4 along y, so the blur smears the noise into horizontal
    // streaks.
    cv::GaussianBlur(noise, noise, cv::Size(), 2.5 * unit, 0.4);
    cv::Scalar mean, deviation;
    cv::meanStdDev(noise, mean, deviation);
    // Rescales to zero mean and unit deviation so the caller's weights set the contrast. The 1e-6
    // floor avoids dividing by zero on a constant field.
    return (noise - mean[0]) / std::max(deviation[0], 1e-6);
}

void fillRoundedRect(cv::Mat &mask, const cv::Rect2f &box, float radius)
{
    // The radius is truncated to whole pixels. Two rectangles inset by r, one horizontally and one
    // vertically, form a cross, and the four filled corner circles round it off.
    const int r = int(radius);
    const cv::Rect rect(box);
    cv::rectangle(mask, cv::Rect(rect.x + r, rect.y, rect.width - 2 * r, rect.height),
                  cv::Scalar(255), cv::FILLED);
    cv::rectangle(mask, cv::Rect(rect.x, rect.y + r, rect.width, rect.height - 2 * r),
                  cv::Scalar(255), cv::FILLED);
    for (const cv::Point corner :
         {cv::Point(rect.x + r, rect.y + r), cv::Point(rect.br().x - r - 1, rect.y + r),
          cv::Point(rect.x + r, rect.br().y - r - 1),
          cv::Point(rect.br().x - r - 1, rect.br().y - r - 1)})
        cv::circle(mask, corner, r, cv::Scalar(255), cv::FILLED, cv::LINE_8);
}

// Distance of each set pixel of mask to the nearest unset one.
cv::Mat insideDistance(const cv::Mat &mask)
{
    cv::Mat distance;
    // Pixels outside the mask get 0, and inside the value grows with distance from the edge.
    // Callers divide it by a wall width to ramp a height.
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_5);
    return distance;
}

cv::Mat clamp01(const cv::Mat &values)
{
    cv::Mat result;
    // Clamps each element to 0..1, so ramps built from distances saturate at full depth.
    cv::max(values, 0.0, result);
    cv::min(result, 1.0, result);
    return result;
}

} // namespace

MouldImageGenerator::MouldImageGenerator(QSize size, quint64 seed, int camera)
    : MouldImageGenerator(size, seed, camera, Jitter())
{ }

MouldImageGenerator::MouldImageGenerator(QSize size, quint64 seed, int camera, const Jitter &jitter)
    : m_size(size), m_seed(seed), m_camera(camera), m_jitter(jitter)
{
    // The unit ties every size to the image; 640x480 gives 4.8, so the cavities are 2.2u = 10.56
    // height units deep. planLayout must run before buildFace, which draws the plate, runners and
    // cavities it sets.
    m_unit = std::min(size.width(), size.height()) / 100.0f;
    m_cavityDepth = 2.2f * m_unit;
    planLayout();
    buildFace();
}

QString MouldImageGenerator::sceneName(Scene scene)
{
    // Any scene other than Product is named "empty". The name is the prefix of canonical's cache
    // key.
    return scene == Scene::Product ? QStringLiteral("product") : QStringLiteral("empty");
}

QStringList MouldImageGenerator::variants(Scene scene)
{
    // These strings are the exact ones addFault tests. A variant listed here but paired with the
    // other scene would match no fault branch.
    if (scene == Scene::Product)
        return {QStringLiteral("good"), QStringLiteral("short-shot"), QStringLiteral("flash"),
                QStringLiteral("speck")};
    return {QStringLiteral("good"), QStringLiteral("stuck-part"), QStringLiteral("fragment"),
            QStringLiteral("forgotten-insert"), QStringLiteral("ejector-pin")};
}

void MouldImageGenerator::planLayout()
{
    // Draws from LayoutStream in a fixed order: plate margins, sprue offset, cavity scale, then
    // fault cavity. Reordering them changes every layout for the same seed.
    cv::RNG rng = stream(m_seed, m_camera, LayoutStream);
    const float w = m_size.width();
    const float h = m_size.height();
    const auto jitter = [&rng](float amount) {
        return float(rng.uniform(-amount, amount));
    };

    // The margin is 3.5% plus up to 1% of each side. At w = 640 the x margin is 22 to 28 px, and
    // the plate is kept symmetric by subtracting it twice.
    m_plate = cv::Rect(int(w * (0.035f + std::abs(jitter(0.01f)))),
                       int(h * (0.04f + std::abs(jitter(0.01f)))), 0, 0);
    m_plate.width = int(w) - 2 * m_plate.x;
    m_plate.height = int(h) - 2 * m_plate.y;
    // The sprue sits at the image centre, moved by up to one unit either way on each axis.
    m_sprue = cv::Point2f(w / 2 + jitter(m_unit), h / 2 + jitter(m_unit));

    // Three families of moulds: four housings, two round caps, six small clips.
    struct Placement
    {
        float x, y;
    };
    struct Family
    {
        std::vector<Placement> placements;
        cv::Size2f cavitySize;
        bool round;
    };
    const float side = std::min(w, h);
    const Family family = [&]() -> Family {
        // The camera number picks the family. A negative camera gives a negative remainder and
        // falls to the six-clip default.
        switch (m_camera % 3) {
        case 0:
            // Placements are offsets from the sprue as fractions of image width and height. Cavity
            // sizes are fractions of width and height, except the caps, which use the smaller side
            // so they stay circular.
            return {{{-0.22f, -0.22f}, {0.22f, -0.22f}, {-0.22f, 0.22f}, {0.22f, 0.22f}},
                    {w * 0.25f, h * 0.27f},
                    false};
        case 1:
            return {{{-0.25f, 0}, {0.25f, 0}}, {side * 0.36f, side * 0.36f}, true};
        default:
            return {{{-0.28f, -0.21f},
                     {0, -0.21f},
                     {0.28f, -0.21f},
                     {-0.28f, 0.21f},
                     {0, 0.21f},
                     {0.28f, 0.21f}},
                    {w * 0.17f, h * 0.2f},
                    false};
        }
    }();
    const bool round = family.round;
    cv::Size2f cavitySize = family.cavitySize;
    // One scale within ±5% applies to every cavity of the layout.
    const float scale = 1.0f + jitter(0.05f);
    cavitySize.width *= scale;
    cavitySize.height *= scale;

    m_cavities.clear();
    m_runners.clear();
    for (const Placement &placement : family.placements) {
        Cavity cavity;
        cavity.round = round;
        // For example, placement (-0.22, -0.22) at w = 640 puts the centre 140.8 px left of and
        // above the sprue, and its gate then falls on the cavity's bottom edge.
        const cv::Point2f centre(m_sprue.x + placement.x * w, m_sprue.y + placement.y * h);
        cavity.shape = cv::Rect2f(centre.x - cavitySize.width / 2, centre.y - cavitySize.height / 2,
                                  cavitySize.width, cavitySize.height);
        // The gate sits on the edge facing the main runner.
        if (placement.y == 0)
            cavity.gate =
                    cv::Point2f(placement.x < 0 ? cavity.shape.br().x : cavity.shape.x, centre.y);
        else
            cavity.gate =
                    cv::Point2f(centre.x, placement.y < 0 ? cavity.shape.br().y : cavity.shape.y);
        // Pins sit 30% of the cavity size from its centre.
        const float px = cavitySize.width * 0.3f;
        const float py = cavitySize.height * 0.3f;
        if (round) {
            for (int i = 0; i < 3; ++i) {
                // The angles are π/2, 7π/6 and 11π/6, which are 120° apart, with the first
                // straight below the centre because image y grows downward. Since caps have px ==
                // py, the pins lie on a circle.
                const float angle = float(CV_PI) * (0.5f + 2.0f * i / 3.0f);
                cavity.pins.emplace_back(centre.x + px * std::cos(angle),
                                         centre.y + py * std::sin(angle));
            }
        } else {
            // Four pins, one toward each corner, in the order (-,-), (-,+), (+,-), (+,+). The
            // ejector-pin fault uses the first.
            for (const float sx : {-1.0f, 1.0f})
                for (const float sy : {-1.0f, 1.0f})
                    cavity.pins.emplace_back(centre.x + sx * px, centre.y + sy * py);
        }
        // Each runner is an L: from the sprue, level with it to the gate's x, then to the gate.
        // runner[1] is the corner that gets a runner pin. For the caps the gate lies level with
        // the sprue, so the corner coincides with the gate.
        m_runners.push_back({m_sprue, cv::Point2f(cavity.gate.x, m_sprue.y), cavity.gate});
        m_cavities.push_back(cavity);
    }
    // A uniform integer in [0, count) picks the single cavity that every fault variant acts on.
    m_faultCavity = rng.uniform(0, int(m_cavities.size()));
}

cv::Mat MouldImageGenerator::cavityMask(const Cavity &cavity, int grow) const
{
    // The mask is full-image 8-bit, 255 inside. grow widens the box by that many pixels on every
    // side before drawing.
    cv::Mat mask = cv::Mat::zeros(m_size.height(), m_size.width(), CV_8U);
    cv::Rect2f box = cavity.shape;
    box.x -= grow;
    box.y -= grow;
    box.width += 2 * grow;
    box.height += 2 * grow;
    if (cavity.round) {
        // A round cavity is the ellipse inscribed in its box. The others are rounded rectangles
        // with a corner radius of 12% of the smaller side.
        cv::ellipse(mask, cv::RotatedRect((box.tl() + box.br()) / 2, box.size(), 0),
                    cv::Scalar(255), cv::FILLED, cv::LINE_8);
    } else {
        fillRoundedRect(mask, box, std::min(box.width, box.height) * 0.12f);
    }
    return mask;
}

void MouldImageGenerator::buildFace()
{
    const cv::Size size(m_size.width(), m_size.height());
    cv::RNG rng = stream(m_seed, m_camera, FaceStream);
    const float u = m_unit;

    // The plate stands above the machine behind it; its edge is rounded a little.
    cv::Mat plate = cv::Mat::zeros(size, CV_8U);
    cv::rectangle(plate, m_plate, cv::Scalar(255), cv::FILLED);
    cv::Mat plateF;
    plate.convertTo(plateF, CV_32F, 1.0 / 255);
    // The plate is at height 0 and the frame outside it at -4u, so the plate stands 4u proud. Its
    // edge only rounds off with the blur near the end.
    m_faceHeight = (plateF - 1.0f) * (4 * u);

    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0.0, 1.0);
    cv::GaussianBlur(grain, grain, cv::Size(), 0.8);
    const cv::Mat marks = brushed(rng, size, u);
    const cv::Mat patches = lowFrequency(rng, size, 18 * u);
    // Grain, brushed marks and patches are drawn from FaceStream in this order. The illumination
    // noise at the end of this method is the next draw from the same stream.
    m_faceAlbedo = 0.5f + 0.035f * marks + 0.02f * grain + 0.03f * patches;
    // The machine frame around the plate is dark and rough.
    cv::Mat frame = 0.16f + 0.03f * grain + 0.03f * patches;
    // 255 - plate selects every pixel off the plate.
    frame.copyTo(m_faceAlbedo, 255 - plate);

    const auto recess = [this](const cv::Mat &mask, float depth, float wall) {
        // Depth ramps from 0 at the mask edge to -depth at wall pixels inside. Taking the minimum
        // keeps the deeper of the old and new heights, so overlapping recesses never raise the
        // face. Face heights are at most zero here, so pixels outside the mask keep their height.
        const cv::Mat profile = clamp01(insideDistance(mask) / wall) * -depth;
        cv::min(m_faceHeight, profile, m_faceHeight);
    };
    const auto paint = [this](const cv::Mat &mask, const cv::Mat &albedo) {
        albedo.copyTo(m_faceAlbedo, mask);
    };
    cv::Mat polished = 0.56f + 0.008f * grain + 0.015f * patches;

    // Guide bushings in the corners and cap screws along the edges.
    const float inset = 7 * u;
    // A guide bushing sits 7u in from each plate corner: a polished ring of radius 4.5u around a
    // dark hole of radius 3.2u, recessed 4u with 0.5u walls.
    for (const cv::Point2f corner : {cv::Point2f(m_plate.x + inset, m_plate.y + inset),
                                     cv::Point2f(m_plate.br().x - inset, m_plate.y + inset),
                                     cv::Point2f(m_plate.x + inset, m_plate.br().y - inset),
                                     cv::Point2f(m_plate.br().x - inset, m_plate.br().y - inset)}) {
        cv::Mat ring = cv::Mat::zeros(size, CV_8U);
        cv::circle(ring, corner, int(4.5f * u), cv::Scalar(255), cv::FILLED);
        paint(ring, polished);
        cv::Mat hole = cv::Mat::zeros(size, CV_8U);
        cv::circle(hole, corner, int(3.2f * u), cv::Scalar(255), cv::FILLED);
        recess(hole, 4 * u, 0.5f * u);
        paint(hole, cv::Mat(size, CV_32F, cv::Scalar(0.12f)));
    }
    // Screws sit 3.5u in from the middle of each plate edge. Each head is recessed 1.2u. The
    // hexagon socket only darkens the albedo and has no depth of its own.
    for (const cv::Point2f screw :
         {cv::Point2f(m_plate.x + m_plate.width / 2.0f, m_plate.y + 3.5f * u),
          cv::Point2f(m_plate.x + m_plate.width / 2.0f, m_plate.br().y - 3.5f * u),
          cv::Point2f(m_plate.x + 3.5f * u, m_plate.y + m_plate.height / 2.0f),
          cv::Point2f(m_plate.br().x - 3.5f * u, m_plate.y + m_plate.height / 2.0f)}) {
        cv::Mat head = cv::Mat::zeros(size, CV_8U);
        cv::circle(head, screw, int(2.0f * u), cv::Scalar(255), cv::FILLED);
        recess(head, 1.2f * u, 0.3f * u);
        paint(head, 0.4f + 0.02f * grain);
        std::vector<cv::Point> hexagon;
        for (int i = 0; i < 6; ++i)
            hexagon.emplace_back(int(screw.x + 0.9f * u * std::cos(i * CV_PI / 3)),
                                 int(screw.y + 0.9f * u * std::sin(i * CV_PI / 3)));
        cv::Mat socket = cv::Mat::zeros(size, CV_8U);
        cv::fillConvexPoly(socket, hexagon, cv::Scalar(255));
        paint(socket, cv::Mat(size, CV_32F, cv::Scalar(0.1f)));
    }

    // Runners: half-round channels from the sprue to every gate.
    cv::Mat centreLine(size, CV_8U, cv::Scalar(255));
    // Runner centre lines are zero on a 255 image, so the distance transform gives each pixel's
    // distance to the nearest runner.
    for (const std::vector<cv::Point2f> &runner : m_runners)
        for (size_t i = 1; i < runner.size(); ++i)
            cv::line(centreLine, runner[i - 1], runner[i], cv::Scalar(0), 1);
    // This distance is kept as a member so baseSurface can give the moulded runner exactly the
    // channel's footprint.
    cv::distanceTransform(centreLine, m_runnerDistance, cv::DIST_L2, cv::DIST_MASK_5);
    const float radius = 1.1f * u;
    cv::Mat runnerMask = m_runnerDistance < radius;
    cv::Mat ratio = clamp01(m_runnerDistance / radius);
    cv::Mat channel;
    // The profile sqrt(1 - r²) is a half-round channel. With u = 4.8 the radius is 5.28, so the
    // centre lies about 4.75 deep and the edge at 0. The copy overwrites rather than takes the
    // minimum, so runners replace earlier recesses they cross, and cavities drawn after them cut
    // in with the minimum.
    cv::sqrt(1.0f - ratio.mul(ratio), channel);
    cv::Mat runnerHeight = channel * (-0.9f * radius);
    runnerHeight.copyTo(m_faceHeight, runnerMask);
    paint(runnerMask, polished);

    // Cavities with drafted walls and a polished floor, and their ejector pins.
    const float pinRadius = std::max(2.0f, 0.9f * u);
    for (const Cavity &cavity : m_cavities) {
        const cv::Mat mask = cavityMask(cavity);
        recess(mask, m_cavityDepth, 1.2f * u);
        paint(mask, polished);
        for (const cv::Point2f &pin : cavity.pins) {
            // A dark ring is drawn first and the bright pin disc over it. Pins change albedo only,
            // not height.
            cv::circle(m_faceAlbedo, pin, int(pinRadius + std::max(1.0f, 0.25f * u)),
                       cv::Scalar(0.22f), cv::FILLED);
            cv::circle(m_faceAlbedo, pin, int(pinRadius), cv::Scalar(0.68f), cv::FILLED);
        }
    }
    // Runner ejector pins at the branch corners.
    for (const std::vector<cv::Point2f> &runner : m_runners) {
        // Runner pins at each corner are 80% the size of cavity pins.
        cv::circle(m_faceAlbedo, runner[1], int(pinRadius * 0.8f + 1), cv::Scalar(0.22f),
                   cv::FILLED);
        cv::circle(m_faceAlbedo, runner[1], int(pinRadius * 0.8f), cv::Scalar(0.66f), cv::FILLED);
    }
    // The sprue bushing with the nozzle opening.
    cv::Mat bushing = cv::Mat::zeros(size, CV_8U);
    // The bushing is painted after the runners, so it covers their ends at the sprue. Only the
    // nozzle opening is recessed, 3u deep.
    cv::circle(bushing, m_sprue, int(3.0f * u), cv::Scalar(255), cv::FILLED);
    paint(bushing, polished + 0.05f);
    cv::Mat opening = cv::Mat::zeros(size, CV_8U);
    cv::circle(opening, m_sprue, int(1.4f * u), cv::Scalar(255), cv::FILLED);
    recess(opening, 3 * u, 0.4f * u);
    paint(opening, cv::Mat(size, CV_32F, cv::Scalar(0.1f)));

    // Softens every step edge in height, the plate edge included, so shading gives rounded rims
    // rather than one-pixel lines.
    cv::GaussianBlur(m_faceHeight, m_faceHeight, cv::Size(), 0.35 * u);

    // Light from a lamp above the top left of the mould, falling off across the face.
    cv::Mat x(1, size.width, CV_32F);
    cv::Mat y(size.height, 1, CV_32F);
    for (int i = 0; i < size.width; ++i)
        x.at<float>(i) = float(i) / size.width - 0.25f;
    for (int i = 0; i < size.height; ++i)
        y.at<float>(i) = float(i) / size.height - 0.2f;
    cv::Mat xx, yy;
    cv::repeat(x, size.height, 1, xx);
    cv::repeat(y, 1, size.width, yy);
    cv::Mat distance;
    cv::sqrt(xx.mul(xx) + yy.mul(yy), distance);
    // Illumination is 1.1 at the lamp point and falls 0.22 per image-size of distance. The
    // bottom-right corner is about 1.10 away, giving about 0.86.
    m_illumination = 1.1f - 0.22f * distance + 0.02f * lowFrequency(rng, size, 30 * u);
}

void MouldImageGenerator::addPart(Surface &surface, const Cavity &cavity, const cv::Mat &partMask,
                                  float baseHeight) const
{
    const cv::Size size(m_size.width(), m_size.height());
    const float u = m_unit;
    // The distance from the part edge drives the crown, and at the end the dark hairline.
    const cv::Mat distance = insideDistance(partMask);
    // The part's top stands slightly proud in the middle and rounds off at its edges.
    cv::Mat height = baseHeight + 0.12f * m_cavityDepth * clamp01(distance / (2 * u));

    // Moulded features: a boss ring and ribs (rectangular parts) or a sealing ring (caps).
    cv::Mat features = cv::Mat::zeros(size, CV_8U);
    const cv::Point2f centre = (cavity.shape.tl() + cavity.shape.br()) / 2;
    const float minSide = std::min(cavity.shape.width, cavity.shape.height);
    // Caps get a ring at 35% of the smaller side plus a central disc. Others get a ring at 15% and
    // two vertical ribs at 25% and 75% of the width, spanning 15% to 85% of the height.
    if (cavity.round) {
        cv::circle(features, centre, int(minSide * 0.35f), cv::Scalar(255),
                   std::max(1, int(0.9f * u)));
        cv::circle(features, centre, int(minSide * 0.08f), cv::Scalar(255), cv::FILLED);
    } else {
        cv::circle(features, centre, int(minSide * 0.15f), cv::Scalar(255),
                   std::max(1, int(0.9f * u)));
        for (const float share : {0.25f, 0.75f}) {
            const float x = cavity.shape.x + cavity.shape.width * share;
            cv::line(features, cv::Point2f(x, cavity.shape.y + 0.15f * cavity.shape.height),
                     cv::Point2f(x, cavity.shape.br().y - 0.15f * cavity.shape.height),
                     cv::Scalar(255), std::max(1, int(0.7f * u)));
        }
    }
    cv::Mat relief;
    // Turns 255 into a 0.7u-high relief, blurred so the features have sloped sides.
    features.convertTo(relief, CV_32F, 0.7 * u / 255.0);
    cv::GaussianBlur(relief, relief, cv::Size(), 0.4 * u);
    height += relief;
    // The height is copied only through partMask, replacing whatever was there before.
    height.copyTo(surface.height, partMask);

    // Index 1 keeps this stream apart from buildFace's. It restarts on every call, so every part
    // gets the same plastic noise field.
    cv::RNG rng = stream(m_seed, m_camera, FaceStream, 1);
    cv::Mat plastic = 0.82f + 0.015f * lowFrequency(rng, size, 10 * u);
    // A hairline gap shows dark where the part meets the steel.
    plastic.setTo(0.45f, (distance < 1.5f) & partMask);
    plastic.copyTo(surface.albedo, partMask);
}

MouldImageGenerator::Surface MouldImageGenerator::baseSurface(Scene scene) const
{
    // Cloning keeps the cached face maps unchanged by parts and faults. The raised mask starts
    // empty.
    Surface surface {m_faceHeight.clone(), m_faceAlbedo.clone(),
                     cv::Mat::zeros(m_size.height(), m_size.width(), CV_8U)};
    if (scene == Scene::Empty)
        return surface;
    // The product scene fills every cavity level with the parting face, at base height 0, plus its
    // crown and features.
    for (const Cavity &cavity : m_cavities)
        addPart(surface, cavity, cavityMask(cavity), 0);
    // The runner and the sprue come out with the parts as one shot.
    const float radius = 1.1f * m_unit;
    const cv::Mat runnerMask = m_runnerDistance < radius;
    cv::Mat ratio = clamp01(m_runnerDistance / radius);
    cv::Mat bulge;
    cv::sqrt(1.0f - ratio.mul(ratio), bulge);
    // The runner bulges up to 0.35 radius above the face, replacing its channel.
    cv::Mat runnerHeight = bulge * (0.35f * radius);
    runnerHeight.copyTo(surface.height, runnerMask);
    surface.albedo.setTo(0.8f, runnerMask);
    cv::Mat sprue = cv::Mat::zeros(m_size.height(), m_size.width(), CV_8U);
    cv::circle(sprue, m_sprue, int(1.8f * m_unit), cv::Scalar(255), cv::FILLED);
    // The sprue is a cone: 0 at the rim, rising to 1.5u once 1.8u in, which is its centre.
    const cv::Mat cone = clamp01(insideDistance(sprue) / (1.8f * m_unit)) * (1.5f * m_unit);
    cone.copyTo(surface.height, sprue);
    surface.albedo.setTo(0.8f, sprue);
    return surface;
}

void MouldImageGenerator::addFault(Surface &surface, Scene scene, const QString &variant) const
{
    const cv::Size size(m_size.width(), m_size.height());
    const float u = m_unit;
    // Every variant acts on the one cavity chosen in planLayout. "good", or any pair of scene and
    // variant that no branch below matches, leaves the surface unchanged.
    const Cavity &cavity = m_cavities[m_faultCavity];
    const cv::Mat mask = cavityMask(cavity);
    const cv::Point2f centre = (cavity.shape.tl() + cavity.shape.br()) / 2;
    const float minSide = std::min(cavity.shape.width, cavity.shape.height);
    cv::RNG rng = stream(m_seed, m_camera, FaultStream);

    if (scene == Scene::Product && variant == QLatin1String("short-shot")) {
        // The melt stopped short: the far end of the cavity stays empty behind a ragged front.
        m_faceHeight.copyTo(surface.height, mask);
        m_faceAlbedo.copyTo(surface.albedo, mask);
        cv::Mat fromGate(size, CV_8U, cv::Scalar(255));
        cv::circle(fromGate, cavity.gate, 1, cv::Scalar(0), cv::FILLED);
        cv::Mat distance;
        cv::distanceTransform(fromGate, distance, cv::DIST_L2, cv::DIST_MASK_5);
        double reach = 0;
        // reach is the farthest cavity pixel from the gate. The front lies near 58% of reach,
        // wavering by about ±7%.
        cv::minMaxLoc(distance, nullptr, &reach, nullptr, nullptr, mask);
        const cv::Mat front = reach * 0.58 + reach * 0.07 * lowFrequency(rng, size, 6 * u);
        addPart(surface, cavity, mask & (distance < front), 0);
    } else if (scene == Scene::Product && variant == QLatin1String("flash")) {
        // A thin film squeezed out over the parting face along part of one edge.
        cv::Mat outside;
        // This gives each pixel's distance to the cavity; pixels inside the cavity are 0, which
        // the film test excludes.
        cv::distanceTransform(255 - mask, outside, cv::DIST_L2, cv::DIST_MASK_5);
        // The film is roughly 0.88u to 2.2u wide, varying along the edge.
        const cv::Mat width = 2.2f * u * (0.6f + 0.4f * lowFrequency(rng, size, 3 * u));
        cv::Mat sector = cv::Mat::zeros(size, CV_8U);
        const double start = rng.uniform(0.0, 360.0);
        // A 110° sector starting at a random angle limits the film to part of the rim. Its radius,
        // the smaller side, caps how far from the centre the film can reach.
        cv::ellipse(sector, centre, cv::Size(int(minSide), int(minSide)), 0, start, start + 110,
                    cv::Scalar(255), cv::FILLED);
        const cv::Mat film = (outside > 0) & (outside < width) & sector;
        cv::Mat thin(size, CV_32F, cv::Scalar(0.05f * u));
        thin.copyTo(surface.height, film);
        // Blends the steel toward a light plastic tone; a steel albedo of 0.5 becomes 0.74.
        cv::Mat translucent = surface.albedo * 0.2f + 0.64f;
        translucent.copyTo(surface.albedo, film);
    } else if (scene == Scene::Product && variant == QLatin1String("speck")) {
        // A burnt speck in the melt: a small dark dot on the part's face.
        const cv::Point2f at = centre
                + cv::Point2f(float(rng.uniform(-0.25, 0.25)) * cavity.shape.width,
                              float(rng.uniform(-0.25, 0.25)) * cavity.shape.height);
        cv::Mat dot = cv::Mat::zeros(size, CV_8U);
        cv::circle(dot, at, std::max(3, int(0.8f * u)), cv::Scalar(255), cv::FILLED);
        cv::Mat dark = surface.albedo * 0.25f;
        dark.copyTo(surface.albedo, dot & mask);
    } else if (scene == Scene::Empty && variant == QLatin1String("stuck-part")) {
        // The part did not come off: it sits tilted and half lifted in its cavity.
        Surface part = baseSurface(Scene::Empty);
        addPart(part, cavity, mask, 0.5f * m_cavityDepth);
        cv::Mat turn = cv::getRotationMatrix2D(centre, 4.0, 1.0);
        turn.at<double>(0, 2) += 0.8 * u;
        turn.at<double>(1, 2) -= 0.6 * u;
        cv::Mat height, albedo, moved;
        cv::warpAffine(part.height, height, turn, size, cv::INTER_LINEAR);
        cv::warpAffine(part.albedo, albedo, turn, size, cv::INTER_LINEAR);
        cv::warpAffine(mask, moved, turn, size, cv::INTER_NEAREST);
        height.copyTo(surface.height, moved);
        albedo.copyTo(surface.albedo, moved);
        surface.raised |= moved;
    } else if (scene == Scene::Empty && variant == QLatin1String("fragment")) {
        // A piece broken off the part lies on the cavity floor.
        const cv::Point2f at(centre.x + float(rng.uniform(-0.2, 0.2)) * cavity.shape.width,
                             centre.y + float(rng.uniform(-0.2, 0.2)) * cavity.shape.height);
        std::vector<cv::Point> outline;
        // Seven vertices spaced 2π/7 apart, each angle jittered by ±0.3 rad, at radii of 45% to
        // 100% of 16% of the smaller side.
        for (int i = 0; i < 7; ++i) {
            const double angle = 2 * CV_PI * i / 7 + rng.uniform(-0.3, 0.3);
            const double radius = minSide * 0.16 * rng.uniform(0.45, 1.0);
            outline.emplace_back(int(at.x + radius * std::cos(angle)),
                                 int(at.y + radius * std::sin(angle)));
        }
        cv::Mat piece = cv::Mat::zeros(size, CV_8U);
        cv::fillPoly(piece, std::vector<std::vector<cv::Point>> {outline}, cv::Scalar(255));
        // The fragment's base is half a unit above the cavity floor at -depth.
        addPart(surface, cavity, piece, -m_cavityDepth + 0.5f * u);
        surface.raised |= piece;
    } else if (scene == Scene::Empty && variant == QLatin1String("forgotten-insert")) {
        // A knurled metal insert left lying in the cavity.
        const cv::Point2f at(centre.x + 0.22f * cavity.shape.width, centre.y);
        cv::Mat ring = cv::Mat::zeros(size, CV_8U);
        cv::circle(ring, at, int(3.2f * u), cv::Scalar(255), cv::FILLED);
        cv::Mat top(size, CV_32F, cv::Scalar(-m_cavityDepth + 2.5f * u));
        top.copyTo(surface.height, ring);
        cv::Mat knurl(size, CV_32F);
        // cos(24θ) around the insert centre gives 24 bright and dark stripes, the knurl. It is
        // computed over the whole image, but only the ring's pixels are copied.
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                knurl.at<float>(y, x) =
                        0.86f + 0.08f * float(std::cos(24 * std::atan2(y - at.y, x - at.x)));
        knurl.copyTo(surface.albedo, ring);
        cv::Mat bore = cv::Mat::zeros(size, CV_8U);
        cv::circle(bore, at, int(1.4f * u), cv::Scalar(255), cv::FILLED);
        // The bore reaches back down to the cavity floor and is painted dark.
        cv::Mat floor(size, CV_32F, cv::Scalar(-m_cavityDepth));
        floor.copyTo(surface.height, bore);
        surface.albedo.setTo(0.12f, bore);
        surface.raised |= ring;
    } else if (scene == Scene::Empty && variant == QLatin1String("ejector-pin")) {
        // An ejector pin stayed forward and stands out of the cavity floor.
        const cv::Point2f pin = cavity.pins.front();
        cv::Mat disc = cv::Mat::zeros(size, CV_8U);
        cv::circle(disc, pin, int(std::max(3.0f, 1.2f * u)), cv::Scalar(255), cv::FILLED);
        // The pin top is at +0.6 depth, which is above the parting face, not only above the floor.
        cv::Mat top(size, CV_32F, cv::Scalar(0.6f * m_cavityDepth));
        top.copyTo(surface.height, disc);
        surface.albedo.setTo(0.75f, disc);
        surface.raised |= disc;
    }
}

cv::Mat MouldImageGenerator::shade(const Surface &surface) const
{
    const cv::Size size(m_size.width(), m_size.height());
    cv::Mat gx, gy;
    // A 3x3 Sobel reads 8 for a unit ramp, so scaling by 1/8 gives the height slope per pixel.
    cv::Sobel(surface.height, gx, CV_32F, 1, 0, 3, 1.0 / 8);
    cv::Sobel(surface.height, gy, CV_32F, 0, 1, 3, 1.0 / 8);
    const cv::Vec3f light = cv::normalize(cv::Vec3f(-0.45f, -0.55f, 1.0f));
    cv::Mat norm;
    cv::sqrt(gx.mul(gx) + gy.mul(gy) + 1.0f, norm);
    // This is the dot product of the normal (-gx, -gy, 1)/norm with the light. A flat pixel gets
    // 1/1.227 ≈ 0.815. Slopes rising toward +x or +y face the top-left lamp and brighten.
    cv::Mat diffuse = (-light[0] * gx - light[1] * gy + light[2]) / norm;
    diffuse = cv::max(diffuse, 0.0f);
    // Occlusion dims by depth: 1 at the face, 0.72 at the cavity floor, and it stays at 0.72 below
    // the floor. Raised pixels are not brightened.
    const cv::Mat occlusion = 1.0f - 0.28f * clamp01(surface.height / -m_cavityDepth);

    // Loose objects cast a soft shadow away from the lamp.
    cv::Mat shadow(size, CV_32F, cv::Scalar(1.0f));
    if (cv::countNonZero(surface.raised) > 0) {
        // The shadow is moved 1.2u right and 1.5u down, away from the lamp. The object's own
        // pixels are then removed, so it shadows only its surroundings.
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 1.2 * m_unit, 0, 1, 1.5 * m_unit);
        cv::Mat cast;
        cv::warpAffine(surface.raised, cast, shift, size, cv::INTER_NEAREST);
        const cv::Mat open = 255 - surface.raised;
        cast &= open;
        cv::Mat castF;
        cast.convertTo(castF, CV_32F, 1.0 / 255);
        cv::GaussianBlur(castF, castF, cv::Size(), 0.6 * m_unit);
        shadow = 1.0f - 0.4f * castF;
    }
    cv::Mat lit = surface.albedo.mul(0.28f + 0.82f * diffuse);
    // The result is float grey, roughly 0..255 but unclamped, because render still applies gain
    // and noise before converting.
    return 255.0f * lit.mul(occlusion).mul(shadow).mul(m_illumination);
}

cv::Mat MouldImageGenerator::canonical(Scene scene, const QString &variant)
{
    // The key is, for example, "product/flash". The returned Mat shares its pixels with the cache
    // entry, and render only reads it.
    const QString key = sceneName(scene) + QLatin1Char('/') + variant;
    const auto cached = m_canonical.find(key);
    if (cached != m_canonical.end())
        return cached->second;
    Surface surface = baseSurface(scene);
    addFault(surface, scene, variant);
    const cv::Mat image = shade(surface);
    m_canonical[key] = image;
    return image;
}

cv::Mat MouldImageGenerator::render(Scene scene, const QString &variant, int frame)
{
    // Unknown variants, and variants of the other scene, fall back to "good" before the cache
    // lookup.
    const QString known = variants(scene).contains(variant) ? variant : QStringLiteral("good");
    const cv::Mat base = canonical(scene, known);
    const cv::Size size(m_size.width(), m_size.height());
    // The frame stream is drawn in the same order for every scene and variant: pose, ramp
    // direction, then noise. That is why a frame index gives identical pose, light and noise
    // everywhere.
    cv::RNG rng = stream(m_seed, m_camera, FrameStream, frame);

    // The mould never stops in quite the same place, nor in quite the same light.
    const Pose drawn = drawPose(rng);
    cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(size.width / 2.0f, size.height / 2.0f),
                                                drawn.angle, 1.0);
    transform.at<double>(0, 2) += drawn.dx;
    transform.at<double>(1, 2) += drawn.dy;
    cv::Mat image;
    // Reflected borders fill the pixels uncovered by the shift or turn, instead of leaving them
    // black.
    cv::warpAffine(base, image, transform, size, cv::INTER_LINEAR, cv::BORDER_REFLECT101);
    if (drawn.blur > 0)
        cv::GaussianBlur(image, image, cv::Size(), drawn.blur);

    const float gain = float(drawn.gain);
    const double direction = rng.uniform(0.0, 2 * CV_PI);
    // The tilt changes gain by 6% across the diagonal. At 640x480 the diagonal is 800 px, so the
    // slope is 7.5e-5 and a corner 400 px along the direction gets ±3%.
    const float slope = 0.06f / std::hypot(float(size.width), float(size.height));
    cv::Mat ramp(size, CV_32F);
    const float cx = float(std::cos(direction)) * slope;
    const float cy = float(std::sin(direction)) * slope;
    for (int y = 0; y < size.height; ++y) {
        float *row = ramp.ptr<float>(y);
        for (int x = 0; x < size.width; ++x)
            row[x] = gain * (1.0f + cx * (x - size.width / 2.0f) + cy * (y - size.height / 2.0f));
    }
    image = image.mul(ramp);

    cv::Mat noise(size, CV_32F);
    // The sensor noise has a sigma of 1.8 grey levels.
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 1.8);
    image += noise;
    cv::Mat grey;
    // Converting to 8 bits rounds and saturates, so values outside 0..255 clip.
    image.convertTo(grey, CV_8U);
    return grey;
}

MouldImageGenerator::Pose MouldImageGenerator::pose(int frame) const
{
    // This repeats render's stream and its first draws, so it returns exactly the pose render
    // used.
    cv::RNG rng = stream(m_seed, m_camera, FrameStream, frame);
    return drawPose(rng);
}

// The draws keep their order, and the blur is drawn only when asked for, so that the default
// jitter renders the very bytes it always has.
MouldImageGenerator::Pose MouldImageGenerator::drawPose(cv::RNG &rng) const
{
    Pose drawn;
    // Each component is uniform within ± its jitter, with the gain centred on 1.
    drawn.dx = rng.uniform(-m_jitter.shift, m_jitter.shift);
    drawn.dy = rng.uniform(-m_jitter.shift, m_jitter.shift);
    drawn.angle = rng.uniform(-m_jitter.angle, m_jitter.angle);
    drawn.gain = rng.uniform(1.0 - m_jitter.light, 1.0 + m_jitter.light);
    if (m_jitter.blur > 0)
        drawn.blur = rng.uniform(0.0, m_jitter.blur);
    return drawn;
}

std::vector<cv::Rect> MouldImageGenerator::cavityBoxes(int margin) const
{
    const cv::Rect image(0, 0, m_size.width(), m_size.height());
    std::vector<cv::Rect> boxes;
    for (const Cavity &cavity : m_cavities) {
        // Converting to integer rectangles rounds the float bounds. The margin is added on each
        // side, and the intersection trims boxes at the image border. Boxes come in m_cavities
        // order.
        cv::Rect box = cavity.shape;
        box -= cv::Point(margin, margin);
        box += cv::Size(2 * margin, 2 * margin);
        boxes.push_back(box & image);
    }
    return boxes;
}

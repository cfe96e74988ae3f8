#include "detect/alignment/featureregistration.h"

#include "detect/alignment/perspectivewarp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <utility>

namespace {

cv::Mat scaledBy(const cv::Mat &image, double scale)
{
    if (scale == 1.0)
        return image;
    cv::Mat out;
    cv::resize(image, out, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
    return out;
}

// Templates may come from a colour slot; features are always taken on grey.
cv::Mat greyOf(const cv::Mat &image)
{
    if (image.depth() != CV_8U)
        return {};
    switch (image.channels()) {
    case 1:
        return image;
    case 3: {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        return grey;
    }
    case 4: {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
        return grey;
    }
    default:
        return {};
    }
}

// Randomised k-d trees with the default parameters (4 trees; searches check 32 leaves).
std::shared_ptr<cv::flann::Index> kdTrees(const cv::Mat &descriptors)
{
    return std::make_shared<cv::flann::Index>(descriptors, cv::flann::KDTreeIndexParams());
}

// The two nearest neighbours of each query: their indexes and squared distances, one row each.
struct Neighbours
{
    explicit Neighbours(int queries)
        : indices(queries, 2, CV_32S), distances(queries, 2, CV_32F) { }

    cv::Mat indices;
    cv::Mat distances;
};

// Searches the rows of queries that rows names and fills the same rows of found. Searches of
// one index may run side by side: each keeps its state to itself.
void search(cv::flann::Index &index, const cv::Mat &queries, const cv::Range &rows,
            Neighbours &found)
{
    cv::Mat indices = found.indices.rowRange(rows);
    cv::Mat distances = found.distances.rowRange(rows);
    index.knnSearch(queries.rowRange(rows), indices, distances, 2, cv::flann::SearchParams());
}

// Runs task(0) .. task(count - 1) on the worker threads, each taken up by the next free one.
template<typename Task>
void runTasks(int count, const Task &task)
{
    cv::parallel_for_(cv::Range(0, count), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i)
            task(i);
    });
}

// Part number part of kSearchParts nearly equal parts of rows rows.
constexpr int kSearchParts = 4;
cv::Range searchPart(int rows, int part)
{
    return {rows * part / kSearchParts, rows * (part + 1) / kSearchParts};
}

// The nearest neighbour of query row when it is nearer than (1 - 0.4) times the second nearest,
// else -1. Distances are compared, not their squares, as the matcher always did.
int distinctNearest(const Neighbours &found, int row, float *distance)
{
    const int *index = found.indices.ptr<int>(row);
    const float *squared = found.distances.ptr<float>(row);
    if (index[0] < 0 || index[1] < 0)
        return -1;
    *distance = std::sqrt(squared[0]);
    const float ratio = 1.0f - FeatureRegistration::kMatchConfidence;
    return *distance < ratio * std::sqrt(squared[1]) ? index[0] : -1;
}

} // namespace

FeatureRegistration::FeatureRegistration() : m_sift(cv::SIFT::create(0, 3, 0.04, 10, 1.6)) { }

double FeatureRegistration::featureScaleFor(cv::Size imageSize)
{
    const double pixels = double(imageSize.width) * double(imageSize.height);
    if (pixels <= 0.0)
        return 1.0;
    return std::min(std::sqrt(kFeaturePixels / pixels), 1.0);
}

cv::Mat FeatureRegistration::featureMask(cv::Size imageSize,
                                         const std::vector<AlignmentRegion> &regions)
{
    cv::Mat mask(imageSize, CV_8UC1, cv::Scalar(0));
    bool anyRegion = false;
    for (const AlignmentRegion &region : regions) {
        if (region.rect.empty())
            continue;
        cv::Rect rect = region.rect;
        cv::Mat regionMask = AlignmentRegions::usableMask(region.mask, rect);
        if (regionMask.empty())
            return {};
        AlignmentRegions::clipToImage(rect, regionMask, imageSize);
        if (rect.empty())
            continue;
        regionMask.copyTo(mask(rect));
        anyRegion = true;
    }
    if (!anyRegion)
        mask(AlignmentRegions::defaultArea(imageSize)).setTo(255);
    return mask;
}

std::vector<cv::DMatch> FeatureRegistration::matchFeatures(const Features &frame) const
{
    std::vector<cv::DMatch> matches;
    // The ratio test needs two neighbours on either side.
    if (!m_templateIndex || frame.descriptors.rows < 2 || m_templateFeatures.descriptors.rows < 2)
        return matches;
    // Both directions are independent searches, cut into parts that the threads share out. The
    // frame's trees are built while the frame searches the template's, then the template
    // searches the frame's.
    const cv::Mat &templateDescriptors = m_templateFeatures.descriptors;
    Neighbours forward(frame.descriptors.rows);
    Neighbours backward(templateDescriptors.rows);
    std::shared_ptr<cv::flann::Index> frameIndex;
    runTasks(1 + kSearchParts, [&](int task) {
        if (task == 0) {
            frameIndex = kdTrees(frame.descriptors);
            return;
        }
        const cv::Range rows = searchPart(frame.descriptors.rows, task - 1);
        if (!rows.empty())
            search(*m_templateIndex, frame.descriptors, rows, forward);
    });
    runTasks(kSearchParts, [&](int part) {
        const cv::Range rows = searchPart(templateDescriptors.rows, part);
        if (!rows.empty())
            search(*frameIndex, templateDescriptors, rows, backward);
    });

    std::set<std::pair<int, int>> forwardPairs;
    float distance = 0.0f;
    for (int i = 0; i < frame.descriptors.rows; ++i) {
        const int j = distinctNearest(forward, i, &distance);
        if (j < 0)
            continue;
        matches.emplace_back(i, j, distance);
        forwardPairs.emplace(i, j);
    }
    for (int j = 0; j < templateDescriptors.rows; ++j) {
        const int i = distinctNearest(backward, j, &distance);
        if (i >= 0 && forwardPairs.count({i, j}) == 0)
            matches.emplace_back(i, j, distance);
    }
    return matches;
}

cv::Mat FeatureRegistration::warpToTemplate(const cv::Mat &frame,
                                            const std::vector<cv::Point2f> &framePoints,
                                            const std::vector<cv::Point2f> &templatePoints,
                                            cv::Mat *homography)
{
    if (homography)
        *homography = cv::Mat();
    if (framePoints.size() < size_t(kMinimumMatches) || framePoints.size() != templatePoints.size())
        return frame.clone();
    const cv::Mat estimate = cv::findHomography(framePoints, templatePoints, cv::RANSAC, 3.0,
                                                cv::noArray(), 2000, 0.995);
    if (estimate.empty())
        return frame.clone();
    if (homography)
        *homography = estimate;
    return PerspectiveWarp::warp(frame, estimate);
}

bool FeatureRegistration::prepareRegistration(const cv::Mat &templateImage,
                                              const std::vector<AlignmentRegion> &angleRegions)
{
    const cv::Mat grey = greyOf(templateImage);
    if (grey.empty())
        return false;
    const cv::Mat mask = featureMask(grey.size(), angleRegions);
    if (mask.empty())
        return false;
    m_featureScale = featureScaleFor(grey.size());
    m_scaledMask = scaledBy(mask, m_featureScale);
    m_templateFeatures = extract(grey);
    m_templateIndex.reset();
    if (m_templateFeatures.descriptors.rows >= 2)
        m_templateIndex = kdTrees(m_templateFeatures.descriptors);
    return int(m_templateFeatures.keypoints.size()) >= kMinimumKeypoints;
}

cv::Mat FeatureRegistration::alignFrame(const cv::Mat &frame)
{
    m_lastResult = {};
    if (frame.empty() || frame.type() != CV_8UC1 || !isPrepared())
        return frame.clone();
    const Features features = extract(frame);
    const std::vector<cv::DMatch> matches = matchFeatures(features);
    m_lastResult.matches = int(matches.size());

    std::vector<cv::Point2f> framePoints;
    std::vector<cv::Point2f> templatePoints;
    framePoints.reserve(matches.size());
    templatePoints.reserve(matches.size());
    const float scale = float(m_featureScale);
    for (const cv::DMatch &match : matches) {
        framePoints.push_back(features.keypoints[match.queryIdx].pt / scale);
        templatePoints.push_back(m_templateFeatures.keypoints[match.trainIdx].pt / scale);
    }
    cv::Mat aligned = warpToTemplate(frame, framePoints, templatePoints, &m_lastResult.homography);
    m_lastResult.aligned = !m_lastResult.homography.empty();
    return aligned;
}

FeatureRegistration::Features FeatureRegistration::extract(const cv::Mat &image) const
{
    Features features;
    const cv::Mat scaled = scaledBy(image, m_featureScale);
    features.imageSize = scaled.size();
    const cv::Mat mask = m_scaledMask.size() == scaled.size() ? m_scaledMask : cv::Mat();
    m_sift->detectAndCompute(scaled, mask, features.keypoints, features.descriptors);
    return features;
}

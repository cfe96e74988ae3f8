#include "detect/alignment/featureregistration.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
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

// Randomised k-d trees with the default parameters (4 trees, 32 checks).
cv::Ptr<cv::FlannBasedMatcher> kdTreeMatcher()
{
    return cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::KDTreeIndexParams>(),
                                              cv::makePtr<cv::flann::SearchParams>());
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
    const float ratio = 1.0f - kMatchConfidence;
    std::vector<std::vector<cv::DMatch>> nearest;

    std::set<std::pair<int, int>> forward;
    m_templateIndex->knnMatch(frame.descriptors, nearest, 2);
    for (const std::vector<cv::DMatch> &pair : nearest) {
        if (pair.size() < 2 || !(pair[0].distance < ratio * pair[1].distance))
            continue;
        matches.push_back(pair[0]);
        forward.emplace(pair[0].queryIdx, pair[0].trainIdx);
    }

    nearest.clear();
    kdTreeMatcher()->knnMatch(m_templateFeatures.descriptors, frame.descriptors, nearest, 2);
    for (const std::vector<cv::DMatch> &pair : nearest) {
        if (pair.size() < 2 || !(pair[0].distance < ratio * pair[1].distance))
            continue;
        if (forward.count({pair[0].trainIdx, pair[0].queryIdx}) == 0)
            matches.emplace_back(pair[0].trainIdx, pair[0].queryIdx, pair[0].distance);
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
    cv::Mat aligned;
    cv::warpPerspective(frame, aligned, estimate, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return aligned;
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
    if (m_templateFeatures.descriptors.rows >= 2) {
        m_templateIndex = kdTreeMatcher();
        m_templateIndex->add(m_templateFeatures.descriptors);
        m_templateIndex->train();
    }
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

#pragma once

#include "detect/alignment/alignmentregion.h"

#include <memory>
#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann/miniflann.hpp>
#include <vector>

// What one frame alignment did: the number of feature matches with the template and, when the
// frame was warped, the homography that maps frame points onto template points.
struct RegistrationResult
{
    int matches = 0;
    bool aligned = false;
    cv::Mat homography;
};

// Angle correction of one detection: aligns each frame to template 0 with a perspective warp
// estimated from SIFT matches inside the angle-correction regions (or the default area). Features
// are taken on images scaled to about half a megapixel; the warp is applied at full size. The
// caller decides whether angle correction is on; colour frames are never aligned.
class FeatureRegistration
{
public:
    static constexpr int kFeaturePixels = 500000;
    static constexpr int kMinimumKeypoints = 300;
    static constexpr int kMinimumMatches = 4;
    static constexpr float kMatchConfidence = 0.4f;

    // Features of a scaled image and the size it had.
    struct Features
    {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        cv::Size imageSize;
    };

    FeatureRegistration();

    // min(sqrt(500000 / (W * H)), 1).
    static double featureScaleFor(cv::Size imageSize);
    // The feature mask of an image: every region's mask copied into its rectangle (later regions
    // over earlier ones), or the default area when no region lies in the image. An empty Mat
    // when a region's mask is neither empty nor 8-bit of its rectangle's size.
    static cv::Mat featureMask(cv::Size imageSize, const std::vector<AlignmentRegion> &regions);
    // Warps frame with the RANSAC homography from framePoints onto templatePoints; with fewer
    // than 4 pairs or no estimate the frame is returned as a copy and homography left empty.
    static cv::Mat warpToTemplate(const cv::Mat &frame, const std::vector<cv::Point2f> &framePoints,
                                  const std::vector<cv::Point2f> &templatePoints,
                                  cv::Mat *homography = nullptr);

    // Learns template 0's features inside the angleRegions (the detection's angle-correction
    // regions). Returns true when at least 300 keypoints were found. An empty template or a
    // region mask that does not fit stops it early and keeps the previous model.
    bool prepareRegistration(const cv::Mat &templateImage,
                             const std::vector<AlignmentRegion> &angleRegions);

    // The frame aligned to template 0; a copy when the frame is not 8-bit grey, when fewer than
    // 4 features match or when no homography results. What happened stays in lastResult().
    cv::Mat alignFrame(const cv::Mat &frame);

    bool isPrepared() const { return !m_templateFeatures.imageSize.empty(); }
    double featureScale() const { return m_featureScale; }
    const cv::Mat &scaledMask() const { return m_scaledMask; }
    const Features &templateFeatures() const { return m_templateFeatures; }
    const RegistrationResult &lastResult() const { return m_lastResult; }

private:
    Features extract(const cv::Mat &image) const;
    // Best of the two nearest neighbours, both ways: a match is kept when its distance is below
    // (1 - 0.4) times that of the second nearest; the reverse direction adds the pairs the
    // forward one missed. queryIdx indexes the frame's features, trainIdx the template's.
    std::vector<cv::DMatch> matchFeatures(const Features &frame) const;

    cv::Ptr<cv::SIFT> m_sift;
    double m_featureScale = 1.0;
    cv::Mat m_scaledMask;
    Features m_templateFeatures;
    // The search index over the template's descriptors, built once per preparation.
    std::shared_ptr<cv::flann::Index> m_templateIndex;
    RegistrationResult m_lastResult;
};

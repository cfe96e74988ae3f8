#pragma once

#include "detect/alignment/alignmentregion.h"
#include "detect/alignment/shapemodel.h"

#include <opencv2/core/mat.hpp>
#include <vector>

// What one motion correction found: score is the shape score at full resolution, position the
// target's centre in the frame, shift = reference centre - position (what the frame was moved
// by) and angle the turn in degrees that was taken out (positive: the target appeared turned
// clockwise on screen). All zeros when nothing scored above 0. The frame is corrected only when
// found() holds.
struct PositioningResult
{
    static constexpr double kMinimumScore = 0.1;

    bool found() const { return score >= kMinimumScore; }

    double score = 0.0;
    cv::Point position;
    cv::Point shift;
    double angle = 0.0;
};

// Motion correction of one detection: finds a distinctive target of template 0 in each frame
// and moves (and, when allowed, turns) the frame back so that the target sits where it sat in
// the template. The caller decides whether correction is on; this class only sees 8-bit grey
// frames and returns any other frame unchanged.
class TargetPositioning
{
public:
    enum Mode { TranslationMode = 3, RotationMode = 4 };

    // Trains from template 0 (8-bit grey, the camera's size). positionRegions are the
    // detection's Position regions in order: the first one's minWH is the least match and its
    // mask the target mask, the last one's rectangle (cut to the image) the target; a first mask
    // of another size gives way to the target region's own. Without a region inside the image
    // the default area is the target, least match 5. A turn is searched only for rotationAngle
    // 1..180; the search covers the target grown by maxOffset on every side. Returns false (and
    // is not ready) for an empty or non-grey template.
    bool preparePositioning(const cv::Mat &templateImage,
                            const std::vector<AlignmentRegion> &positionRegions, int rotationAngle,
                            int maxOffset);
    void reset();

    // The corrected frame; the result stays readable in lastResult(). A frame that is not 8-bit
    // grey, or a model that is not ready, gives a copy and an empty result.
    cv::Mat correctMotion(const cv::Mat &aligned);

    PositioningResult search(const cv::Mat &aligned) const;
    // Moves the frame by result.shift (pixels from outside are black), turning it back by
    // result.angle about the reference centre when rotation is searched; a result below the
    // minimum score gives a copy.
    cv::Mat correct(const cv::Mat &aligned, const PositioningResult &result) const;

    bool isReady() const { return m_ready; }
    Mode mode() const { return m_mode; }
    int angleLimit() const { return m_angleLimit; }
    int leastMatch() const { return m_leastMatch; }
    cv::Rect targetRect() const { return m_targetRect; }
    cv::Point referenceCentre() const { return m_referenceCentre; }
    // All zeros when the grown target leaves nothing of the image.
    cv::Rect searchRect() const { return m_searchRect; }
    const ShapeModel &model() const { return m_model; }
    const PositioningResult &lastResult() const { return m_lastResult; }

private:
    static cv::Mat shifted(const cv::Mat &image, cv::Point shift);
    cv::Mat shiftedAndTurned(const cv::Mat &image, const PositioningResult &result) const;

    bool m_ready = false;
    Mode m_mode = TranslationMode;
    int m_angleLimit = 0;
    int m_leastMatch = 0;
    cv::Rect m_targetRect;
    cv::Point m_referenceCentre;
    cv::Rect m_searchRect;
    ShapeModel m_model;
    PositioningResult m_lastResult;
};

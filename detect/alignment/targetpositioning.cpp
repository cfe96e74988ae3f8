#include "detect/alignment/targetpositioning.h"

#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kDefaultLeastMatch = 5;

} // namespace

bool TargetPositioning::preparePositioning(const cv::Mat &templateImage,
                                           const std::vector<AlignmentRegion> &positionRegions,
                                           int rotationAngle, int maxOffset)
{
    reset();
    if (templateImage.empty() || templateImage.type() != CV_8UC1)
        return false;
    const cv::Size size = templateImage.size();
    const cv::Rect image(cv::Point(), size);

    const AlignmentRegion *target = nullptr;
    for (auto region = positionRegions.rbegin(); region != positionRegions.rend(); ++region) {
        if (!(region->rect & image).empty()) {
            target = &*region;
            break;
        }
    }
    cv::Rect rect;
    cv::Mat mask;
    if (target) {
        rect = target->rect;
        // The first region's mask belongs to the target only when it has the target's size;
        // otherwise the target region's own mask is taken.
        mask = AlignmentRegions::usableMask(positionRegions.front().mask, rect);
        if (mask.empty())
            mask = AlignmentRegions::usableMask(target->mask, rect);
        AlignmentRegions::clipToImage(rect, mask, size);
        m_leastMatch = positionRegions.front().minWH;
    } else {
        rect = AlignmentRegions::defaultArea(size);
        m_leastMatch = kDefaultLeastMatch;
    }

    m_targetRect = rect;
    m_referenceCentre = cv::Point(rect.x + rect.width / 2, rect.y + rect.height / 2);
    m_angleLimit = rotationAngle >= 1 && rotationAngle <= 180 ? rotationAngle : 0;
    m_mode = m_angleLimit > 0 ? RotationMode : TranslationMode;
    // A copy, so that filters at the patch's edges do not reach into the rest of the template.
    m_model.train(templateImage(rect).clone(), mask);

    const long long offset = maxOffset;
    const long long left = std::max<long long>(0, rect.x - offset);
    const long long top = std::max<long long>(0, rect.y - offset);
    const long long right = std::min<long long>(size.width, rect.x + rect.width + offset);
    const long long bottom = std::min<long long>(size.height, rect.y + rect.height + offset);
    if (right > left && bottom > top)
        m_searchRect = cv::Rect(int(left), int(top), int(right - left), int(bottom - top));
    m_ready = true;
    return true;
}

void TargetPositioning::reset()
{
    m_ready = false;
    m_mode = TranslationMode;
    m_angleLimit = 0;
    m_leastMatch = 0;
    m_targetRect = {};
    m_referenceCentre = {};
    m_searchRect = {};
    m_model.clear();
    m_lastResult = {};
}

cv::Mat TargetPositioning::correctMotion(const cv::Mat &aligned)
{
    m_lastResult = {};
    if (!m_ready || aligned.empty() || aligned.type() != CV_8UC1)
        return aligned.clone();
    m_lastResult = search(aligned);
    return correct(aligned, m_lastResult);
}

PositioningResult TargetPositioning::search(const cv::Mat &aligned) const
{
    PositioningResult result;
    const cv::Rect area = m_searchRect & cv::Rect(0, 0, aligned.cols, aligned.rows);
    if (!m_ready || area.empty() || aligned.type() != CV_8UC1)
        return result;
    const ShapeMatch match = m_model.find(aligned(area).clone(), m_angleLimit);
    if (match.score <= 0.0)
        return result;
    result.score = match.score;
    result.position = area.tl() + match.position;
    result.shift = m_referenceCentre - result.position;
    result.angle = match.angle;
    return result;
}

cv::Mat TargetPositioning::correct(const cv::Mat &aligned, const PositioningResult &result) const
{
    if (!result.found() || aligned.empty())
        return aligned.clone();
    // Unturned, the warp would copy whole pixels: the plain move gives the same frame.
    if (m_mode == TranslationMode || result.angle == 0.0)
        return shifted(aligned, result.shift);
    return shiftedAndTurned(aligned, result);
}

cv::Mat TargetPositioning::shifted(const cv::Mat &image, cv::Point shift)
{
    const cv::Rect inside = cv::Rect(shift, image.size()) & cv::Rect(cv::Point(), image.size());
    if (inside.empty())
        return cv::Mat(image.size(), image.type(), cv::Scalar::all(0));
    cv::Mat out;
    cv::copyMakeBorder(image(inside - shift), out, inside.y, image.rows - inside.y - inside.height,
                       inside.x, image.cols - inside.x - inside.width, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
    return out;
}

// The frame is framed by a black border wide enough for any turn, moved, turned about the
// reference centre and cut back to its own size; what the move pushes off the framed image is
// lost.
cv::Mat TargetPositioning::shiftedAndTurned(const cv::Mat &image,
                                            const PositioningResult &result) const
{
    const int width = image.cols;
    const int height = image.rows;
    const int side = int(1.414 * std::max(width, height));
    const cv::Point border((side - width) / 2, (side - height) / 2);
    const cv::Point shift = result.shift;
    // Positive angles turn counter-clockwise on screen, which undoes a clockwise-turned target.
    const cv::Point2f centre(m_referenceCentre);

    if (std::abs(shift.x) <= border.x && std::abs(shift.y) <= border.y) {
        // The moved frame lies wholly inside the border, so the border only ever contributes
        // black: one warp of the frame itself gives the same pixels.
        cv::Mat turn = cv::getRotationMatrix2D(centre, result.angle, 1.0);
        turn.at<double>(0, 2) += turn.at<double>(0, 0) * shift.x + turn.at<double>(0, 1) * shift.y;
        turn.at<double>(1, 2) += turn.at<double>(1, 0) * shift.x + turn.at<double>(1, 1) * shift.y;
        cv::Mat out;
        cv::warpAffine(image, out, turn, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
        return out;
    }

    cv::Mat canvas(height + 2 * border.y, width + 2 * border.x, image.type(), cv::Scalar::all(0));
    const cv::Point origin = border + shift;
    const cv::Rect placed = cv::Rect(origin, image.size()) & cv::Rect(cv::Point(), canvas.size());
    if (!placed.empty())
        image(placed - origin).copyTo(canvas(placed));
    cv::Mat turn = cv::getRotationMatrix2D(centre + cv::Point2f(border), result.angle, 1.0);
    // Writing straight into the frame-sized window saves turning the whole canvas.
    turn.at<double>(0, 2) -= border.x;
    turn.at<double>(1, 2) -= border.y;
    cv::Mat out;
    cv::warpAffine(canvas, out, turn, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(0));
    return out;
}

#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

// One edge point of a shape model: its offset from the patch centre and its unit gradient
// direction.
struct ShapePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float gx = 0.0f;
    float gy = 0.0f;
};

// Where a shape model was found: the patch centre in the searched image, the angle in degrees
// (positive when the target appears turned clockwise on screen) and the mean direction agreement
// of its points, -1..1 (0 when nothing agreed).
struct ShapeMatch
{
    cv::Point position;
    double angle = 0.0;
    double score = 0.0;
};

// A gradient-direction shape model over an image pyramid. The coarsest level is searched
// exhaustively (and over the whole angle range), each finer level only refines the previous
// best within +-2 pixels and +-2 angle steps, so the cost hardly depends on the search area.
class ShapeModel
{
public:
    // Angle step at level 0 in degrees; it doubles with every coarser level.
    static constexpr double kAngleStep = 0.1;

    // The smallest L >= 1 with 15 * 2^L above the patch's smaller side.
    static int levelCount(cv::Size patch);
    // Halves an 8-bit image by averaging 2 x 2 blocks (sizes and values truncated).
    static cv::Mat halve(const cv::Mat &image);
    // level0 and its successive halvings, levels images in all.
    static std::vector<cv::Mat> pyramid(const cv::Mat &level0, int levels);

    // Learns the model of an 8-bit grey patch; points are taken only where mask (8-bit, the
    // patch's size) is nonzero, everywhere when it is empty. Any other patch or mask leaves the
    // model empty.
    void train(const cv::Mat &patch, const cv::Mat &mask = cv::Mat());
    void clear() { m_levels.clear(); }

    bool isEmpty() const { return m_levels.empty(); }
    int levels() const { return int(m_levels.size()); }
    cv::Size levelSize(int level) const { return m_levels.at(level).size; }
    const std::vector<ShapePoint> &points(int level) const { return m_levels.at(level).points; }

    // Searches an 8-bit grey image; turned by up to +-angleLimit degrees when angleLimit is
    // positive, translation only otherwise. Score 0 when no position scored above 0.
    ShapeMatch find(const cv::Mat &image, double angleLimit) const;

private:
    struct Level
    {
        cv::Size size;
        std::vector<ShapePoint> points;
    };

    std::vector<Level> m_levels;
};

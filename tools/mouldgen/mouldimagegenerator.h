#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <opencv2/core/mat.hpp>
#include <vector>

// Renders grey images of one open injection mould as a camera beside the machine sees it: the
// moving half's steel face with cavities, ejector pins, a sprue and a runner, lit from the top
// left. The product scene shows the moulded parts and runner still in the mould; the empty
// scene shows the mould after ejection. Each scene has a good variant and fault variants.
//
// Everything is derived from the seed and the camera number, so the same arguments always give
// the same bytes. Frames of one index share their pose, lighting and sensor noise across all
// scenes and variants: a fault frame differs from the good frame of its index only where the
// fault is.
class MouldImageGenerator
{
public:
    enum class Scene { Product, Empty };

    // How far a frame may move and change from the scene, either way: shift in pixels, turn in
    // degrees, the light's gain, and a focus blur of up to blur pixels (Gaussian sigma). The
    // defaults are the small wobble of a press standing still.
    struct Jitter
    {
        double shift = 3.0;
        double angle = 0.3;
        double light = 0.04;
        double blur = 0.0;
    };
    // What one frame drew within the jitter: the scene moved by (dx, dy) pixels and turned by
    // angle degrees (counter-clockwise) about the image centre, lit with gain, blurred with blur.
    struct Pose
    {
        double dx = 0;
        double dy = 0;
        double angle = 0;
        double gain = 1;
        double blur = 0;
    };

    MouldImageGenerator(QSize size, quint64 seed, int camera);
    MouldImageGenerator(QSize size, quint64 seed, int camera, const Jitter &jitter);

    static QString sceneName(Scene scene);
    // "good" first, then the faults that scene can show.
    static QStringList variants(Scene scene);

    // An 8-bit grey frame; an unknown variant renders as "good".
    cv::Mat render(Scene scene, const QString &variant, int frame);
    // The pose frame is rendered in, the same for every scene and variant.
    Pose pose(int frame) const;

    QSize size() const { return m_size; }
    // The cavities' bounding boxes grown by margin pixels and cut to the image, where a
    // region judging each cavity belongs.
    std::vector<cv::Rect> cavityBoxes(int margin) const;
    // A length that scales with the image: its smaller side / 100.
    float unit() const { return m_unit; }

private:
    struct Cavity
    {
        cv::Rect2f shape;
        bool round = false;
        cv::Point2f gate;
        std::vector<cv::Point2f> pins;
    };
    // Height (pixels), albedo (0..1) and a mask of raised loose objects that cast shadows.
    struct Surface
    {
        cv::Mat height;
        cv::Mat albedo;
        cv::Mat raised;
    };

    void planLayout();
    void buildFace();
    Surface baseSurface(Scene scene) const;
    void addPart(Surface &surface, const Cavity &cavity, const cv::Mat &partMask,
                 float baseHeight) const;
    void addFault(Surface &surface, Scene scene, const QString &variant) const;
    cv::Mat shade(const Surface &surface) const;
    cv::Mat canonical(Scene scene, const QString &variant);
    cv::Mat cavityMask(const Cavity &cavity, int grow = 0) const;

    Pose drawPose(cv::RNG &rng) const;

    QSize m_size;
    quint64 m_seed;
    int m_camera;
    Jitter m_jitter;
    float m_unit; // a scale length: the smaller image side / 100
    float m_cavityDepth;
    cv::Rect m_plate;
    cv::Point2f m_sprue;
    std::vector<Cavity> m_cavities;
    std::vector<std::vector<cv::Point2f>> m_runners;
    int m_faultCavity = 0;
    // Steel face: its height and albedo with every recess, and the cavity and runner masks.
    cv::Mat m_faceHeight;
    cv::Mat m_faceAlbedo;
    cv::Mat m_runnerDistance;
    cv::Mat m_illumination;
    std::map<QString, cv::Mat> m_canonical;
};

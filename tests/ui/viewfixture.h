#pragma once

#include "camera/camerachannel.h"
#include "camera/simulatecamera.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "params/systemparameters.h"
#include "ui/cammerwidget.h"

#include <memory>

// A camera that hands out the image the test gives it, once per change.
class ImageCamera : public SimulateCamera
{
public:
    explicit ImageCamera(const cv::Mat &first);

    void show(const cv::Mat &image);
    bool grabFrame(cv::Mat &destination) override;
    QSize imageSize() const override { return {m_image.cols, m_image.rows}; }

private:
    cv::Mat m_image;
    bool m_new = true;
};

// One camera as the monitor shows it: a channel on an ImageCamera, a region set, templates and
// a detector. Templates are written into the current folder, so the test works in a temporary
// one. Filter size and minimum spot 1 and alarm area 0 make any difference an NG.
struct ViewCamera
{
    ViewCamera(int position, const cv::Mat &templateImage);

    // Adds a defect region and learns templateImage for detection 0.
    void addDefectRegion(const QRect &rect);
    // The camera delivers frame, the channel takes it and detection 0 judges it.
    bool judge(const cv::Mat &frame);

    CameraViewSource source() { return {channel.get(), &regions, &detector, {}}; }
    // Shows the template on view as the area editor's template source, with editing on. The
    // ignore mask is loaded and detection 0 prepared with templateImage as the newest frame, so
    // that the view's previews run on the picture it shows.
    void editTemplate(CammerWidget &view);

    SystemParameters p;
    cv::Mat templateImage;
    ImageCamera *camera = nullptr;
    std::unique_ptr<CameraChannel> channel;
    CameraRegionSet regions;
    CameraDetector::TemplateSets templates;
    CameraDetector detector;
};

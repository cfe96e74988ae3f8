/*
 * Builds a single camera for view tests: ImageCamera hands out each image the test shows exactly
 * once, and ViewCamera wires it through a CameraChannel into a region set and a detector that
 * share its parameters p. addDefectRegion must come before judge, so that detection 0 has a region
 * and a learned template. judge pushes one frame through the channel and returns the detector's
 * verdict, and editTemplate sets a CammerWidget up to show and edit the template.
 */
#include "viewfixture.h"

#include "detect/clustomrect.h"

#include <QtTest>

ImageCamera::ImageCamera(const cv::Mat &first) : m_image(first.clone()) { }

void ImageCamera::show(const cv::Mat &image)
{
    m_image = image.clone();
    m_new = true;
}

// Leaves destination untouched and returns false until show delivers a new image, so each image is
// grabbed once; the constructor's image counts as new.
bool ImageCamera::grabFrame(cv::Mat &destination)
{
    if (!m_new)
        return false;
    m_image.copyTo(destination);
    m_new = false;
    return true;
}

ViewCamera::ViewCamera(int position, const cv::Mat &image)
    : templateImage(image.clone()), regions(position, VisibleCamera, &p),
      detector(regions, templates, VisibleCamera, &p)
{
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 1;
    p.minSpot = 1;
    p.alarmArea = 0;
    p.maxTemplates = 10;
    // The channel takes ownership of the camera; the raw pointer is kept so judge can still hand
    // it frames.
    auto owned = std::make_unique<ImageCamera>(image);
    camera = owned.get();
    channel = std::make_unique<CameraChannel>(position, std::move(owned), p);
    // Consumes the constructor's image so the channel already has a frame before any detection.
    channel->grabFrame();
    regions.setImageSize(image.cols, image.rows);
}

void ViewCamera::addDefectRegion(const QRect &rect)
{
    // k is the new region's index on detection 0, used to mark it as a defect region.
    const int k = regions.addRegion(0, std::make_unique<ClustomRect>(rect));
    regions.setFunction(0, k, DefectFunction);
    TemplateSet &set = templates[0];
    set.load(regions.camera(), 0, regions.imageWidth(), regions.imageHeight(), false, 1);
    QVERIFY(set.store(0, templateImage));
    regions.loadIgnoreMasks(1);
    detector.prepareDetection(0);
}

bool ViewCamera::judge(const cv::Mat &frame)
{
    camera->show(frame);
    channel->grabFrame();
    detector.setFrame(0, channel->frame());
    return detector.judgeDetection(0);
}

void ViewCamera::editTemplate(CammerWidget &view)
{
    regions.loadIgnoreMasks(1);
    detector.prepareDetection(0);
    detector.setFrame(0, templateImage);
    view.setSource(source());
    view.setDisplayMode(3);
    view.setImageSource(CammerWidget::TemplateSource);
    // The QImage wraps the Mat's bytes as 8-bit grey using the Mat's row step; copy() detaches the
    // picture from the Mat's memory.
    QVERIFY(templateImage.type() == CV_8UC1);
    view.setStillImage(QImage(templateImage.data, templateImage.cols, templateImage.rows,
                              int(templateImage.step), QImage::Format_Grayscale8)
                               .copy());
    view.setEditing(true);
}

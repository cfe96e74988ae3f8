#pragma once

#include <QString>
#include <opencv2/core/mat.hpp>
#include <vector>

// The learned good frames of one camera and detection: maxTemplates slots of the camera's
// size and pixel format (CV_8UC1 for monochrome, CV_8UC4 for colour cameras), each valid or
// not. Slot 0 is always valid: without a usable file it holds a placeholder.
class TemplateSet
{
public:
    TemplateSet() = default;

    // Reads "cammer<c+1><j+1>/template<s>.bmp" for every slot below slotCount. A missing file,
    // or one of another size or bit depth, leaves its slot empty and invalid.
    void load(int camera, int detection, int width, int height, bool colour, int slotCount);

    // Stores frame in the slot and writes its file (resampling stores slot 0).
    bool store(int slot, const cv::Mat &frame, QString *error = nullptr);
    // Frees a slot and deletes its file; slot 0 cannot be freed.
    bool remove(int slot);

    int slotCount() const { return int(m_slots.size()); }
    bool isValid(int slot) const;
    int validCount() const;
    // Empty for an invalid slot.
    const cv::Mat &slot(int slot) const { return m_slots.at(slot); }
    int camera() const { return m_camera; }
    int detection() const { return m_detection; }

    // The frame slot 0 holds when its file is unusable: 255 inside the middle half of the image
    // in both directions, 0 elsewhere, written byte by byte over the first W x H bytes.
    static cv::Mat placeholder(int width, int height, int type);

private:
    int m_camera = 0;
    int m_detection = 0;
    int m_width = 0;
    int m_height = 0;
    int m_type = 0;
    std::vector<cv::Mat> m_slots;
    std::vector<bool> m_valid;
};

/*
 * Keeps the template frames of one camera and detection, in memory and in files together. load
 * fixes the size, pixel type and slot count that store checks against, so it must run first. store
 * writes the file before updating the slot, and remove deletes the file before freeing it. A
 * failing disk step therefore leaves memory as it was.
 */
#include "detect/templateset.h"

#include "base/atomicfile.h"
#include "base/datafolders.h"
#include "detect/imagefiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

void TemplateSet::load(int camera, int detection, int width, int height, bool colour, int slotCount)
{
    m_camera = camera;
    m_detection = detection;
    m_width = width;
    m_height = height;
    m_type = colour ? CV_8UC4 : CV_8UC1;
    // A slot count of 0 or less still yields one slot, so slot 0 exists for the placeholder.
    const int count = std::max(slotCount, 1);
    m_slots.assign(count, cv::Mat());
    m_valid.assign(count, false);
    for (int s = 0; s < count; ++s) {
        cv::Mat image = ImageFiles::read(DataFolders::templateFile(camera, detection, s), width,
                                         height, m_type);
        m_valid[s] = !image.empty();
        // Invalid slots are never read, so they hold no buffer.
        m_slots[s] = image;
    }
    if (!m_valid[0]) {
        m_slots[0] = placeholder(width, height, m_type);
        m_valid[0] = true;
    }
}

cv::Mat TemplateSet::placeholder(int width, int height, int type)
{
    cv::Mat image = cv::Mat::zeros(height, width, type);
    // Bounds are inclusive: a width of 10 gives left 2 and right 6, so columns 2 to 6 become 255.
    const int left = width / 4, right = (width / 4) * 3;
    const int top = height / 4, bottom = (height / 4) * 3;
    // A colour slot gets the same W x H bytes at its start, as if it were grey; the rest stays 0.
    uchar *bytes = image.data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            *bytes++ = (x >= left && x <= right && y >= top && y <= bottom) ? 255 : 0;
    }
    return image;
}

bool TemplateSet::store(int slot, const cv::Mat &frame, QString *error)
{
    if (slot < 0 || slot >= slotCount() || frame.type() != m_type || frame.cols != m_width
        || frame.rows != m_height) {
        if (error)
            *error = QStringLiteral("template %1 does not fit the camera").arg(slot);
        return false;
    }
    if (!ImageFiles::write(DataFolders::templateFile(m_camera, m_detection, slot), frame, error))
        return false;
    m_slots[slot] = frame.clone();
    m_valid[slot] = true;
    return true;
}

bool TemplateSet::remove(int slot)
{
    // Slot 0 is refused, so it stays valid.
    if (slot <= 0 || slot >= slotCount())
        return false;
    const QString path = DataFolders::templateFile(m_camera, m_detection, slot);
    // A file that is already gone is not an error; only a failed delete is.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    AtomicFile::syncFolder(QFileInfo(path).path());
    m_slots[slot].release();
    m_valid[slot] = false;
    return true;
}

bool TemplateSet::isValid(int slot) const
{
    return slot >= 0 && slot < slotCount() && m_valid[slot];
}

int TemplateSet::validCount() const
{
    return int(std::count(m_valid.begin(), m_valid.end(), true));
}

#pragma once

#include "records/alarmimagequeue.h"

#include <QThread>
#include <opencv2/core/mat.hpp>

struct SystemParameters;

// The alarm-image writer: takes the images the cycle hands over in the AlarmImageQueue, keeps
// each alarm folder within its maximum and writes the images as JPEG, so that the cycle never
// waits for encoding or the disk. It is the only thread that writes or deletes in the alarm
// folders; started once at start-up, it runs until the process ends.
class SaveFialImageThread : public QThread
{
    Q_OBJECT

public:
    struct Pauses
    {
        int afterImageMs = 200;
        // After an NG image whose OK image waits in the same pass: the names have a resolution
        // of one second, and this keeps the pair apart.
        int beforePairedOkMs = 1000;
        int idleMs = 100;
    };

    // Takes the folder maxima (ngImageRecords, okImageRecords) from parameters; a change takes
    // effect at the next start.
    SaveFialImageThread(AlarmImageQueue &queue, const SystemParameters &parameters,
                        QObject *parent = nullptr);
    ~SaveFialImageThread() override;

    void setPauses(const Pauses &pauses) { m_pauses = pauses; }

    // One pass over the created cameras and the detections in use: an NG image goes to the NG
    // folder; an OK image to the OK folder, or beside its NG image when both were pending.
    // Returns the number of images written.
    int writePending();
    // Ends the loop after the current image.
    void stop();

signals:
    // After each image written: camera and detection (0-based), whether it is an OK image, and
    // its absolute path. Emitted on the writer's thread.
    void sigImageSaved(int camera, int detection, bool ok, const QString &path);

protected:
    void run() override;

private:
    bool writeImage(int camera, int detection, bool okImage, bool toOkFolder, int failedRegion);
    void pause(int milliseconds);

    AlarmImageQueue &m_queue;
    Pauses m_pauses;
    int m_ngMaximum = 0;
    int m_okMaximum = 0;
    // The working image, reused from pass to pass.
    cv::Mat m_image;
};

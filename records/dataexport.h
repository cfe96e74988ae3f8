#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <functional>

class OperatorQuestion;

// Export of the data folder to a USB stick (settings screen): after the operator confirms, the
// stick is mounted, the whole working folder is copied into a new folder on it named by the
// current time, and the test frames that reached the stick are deleted. Nothing is deleted
// unless every file was copied.
//
// The questions are asked without waiting and the copy runs on a worker thread: a large folder
// on a slow stick takes minutes, and the cycle goes on judging meanwhile.
class DataExport : public QObject
{
    Q_OBJECT

public:
    enum Result {
        Cancelled, // the operator declined the export
        NoStick, // no stick, and the operator declined to try again
        Exported,
        Failed, // something was not copied; nothing was deleted
    };
    Q_ENUM(Result)

    // Mounts the stick and answers its mount point, empty when there is none.
    using MountFunction = std::function<QString()>;

    explicit DataExport(OperatorQuestion &question, MountFunction mount = {},
                        QObject *parent = nullptr);
    // Waits for a copy under way: the files it reads must stay.
    ~DataExport() override;

    // Asks, mounts and starts the copy; sigFinished tells how it ended. Ignored while an
    // export is under way.
    void start();
    bool isRunning() const { return m_running; }

signals:
    // The copy has begun: files copied so far of all the files to copy.
    void sigProgress(int copied, int total);
    // An operator message from the catalogue, shown in a notice box.
    void sigNotice(const QString &text);
    void sigFinished(DataExport::Result result);

private:
    void askForStick();
    void startCopy(const QString &root);
    void finish(Result result);
    // The worker thread's part: copies the folder, deletes the copied test frames, writes the
    // stick back and unmounts it. True when every file arrived.
    bool copyToStick(const QString &root, const QString &target);
    bool copyFolder(const QString &source, const QString &target, const QString &skip);
    bool copyFile(const QString &source, const QString &target);
    void deleteCopiedTestFrames();

    OperatorQuestion &m_question;
    MountFunction m_mount;
    QFutureWatcher<bool> m_copy;
    bool m_running = false;
    // Worker thread only while the copy runs: absolute paths of the files that reached the
    // stick, and the count towards the progress.
    QStringList m_copied;
    int m_total = 0;
};

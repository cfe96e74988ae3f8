#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class OperatorQuestion;

// Export of the data folder to a USB stick (settings screen): after the operator confirms, the
// stick is mounted, the whole working folder is copied into a new folder on it named by the
// current time, and the test frames that reached the stick are deleted. Nothing is deleted
// unless every file was copied.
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

    Result exportData();

signals:
    // An operator message from the catalogue, shown in a notice box.
    void sigNotice(const QString &text);

private:
    bool copyFolder(const QString &source, const QString &target, const QString &skip);
    bool copyFile(const QString &source, const QString &target);
    void deleteCopiedTestFrames();

    OperatorQuestion &m_question;
    MountFunction m_mount;
    // Absolute paths of the files that reached the stick.
    QStringList m_copied;
};

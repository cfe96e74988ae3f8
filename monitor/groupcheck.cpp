/*
 * Decides whether a stored parameter group may be switched to. refusal checks and opens the
 * group's database. storedDetections works out how many detections the group runs and which are
 * enabled. uncheckedIn then asks for the stored region count of each enabled camera and detection.
 * The first detection without regions, or any read failure, becomes the returned text; an empty
 * text means no objection.
 */
#include "monitor/groupcheck.h"

#include "base/database.h"
#include "base/datafolders.h"
#include "cycle/customprocess.h"
#include "detect/cameraregionset.h"
#include "params/parametermanager.h"

#include <QObject>

namespace {

// The detailed error goes only to the log; the caller gets one fixed translated text.
QString unreadable(const QString &file, const QString &error)
{
    qWarning("Parameter group database %s cannot be read: %s", qUtf8Printable(file),
             qUtf8Printable(error));
    return QObject::tr("参数组的参数文件无法读取");
}

// The detections the stored parameters run: count and enables of the detection mode, or of
// the stored custom IO process in mode 3. False when the process cannot be read or run.
bool storedDetections(QSqlDatabase database, SystemParameters &record, int *count, QString *error)
{
    const std::optional<int> modeCount =
            ParameterManager::readCycleAssignment(database, record, error);
    if (!modeCount)
        return false;
    *count = *modeCount;
    // A positive count comes straight from the detection mode; 0 sends the reading on to the
    // stored custom process.
    if (*count > 0)
        return true;
    const QByteArray text = ParameterManager::readRow(database, CustomProcess::rowName())
                                    .value_or(QString())
                                    .toUtf8();
    CustomProcess::Config config;
    // A process never written runs the defaults, as on loading.
    if (!text.trimmed().isEmpty() && !CustomProcess::parse(text, &config, error))
        return false;
    *count = config.detectCount;
    // The enables now follow the custom process instead of the mode.
    record.detectionEnabled = CustomProcess::detectionEnables(*count, record);
    return true;
}

QString uncheckedIn(QSqlDatabase database, const QString &file, int cameras)
{
    SystemParameters record;
    int detections = 0;
    QString error;
    if (!storedDetections(database, record, &detections, &error))
        return unreadable(file, error);
    // Both loops are bounded by the array sizes as well as by the stored counts.
    for (int camera = 0; camera < qMin(cameras, kCameraPositions); ++camera) {
        if (!record.cameraEnabled[size_t(camera)])
            continue;
        for (int detection = 0; detection < qMin(detections, kDetections); ++detection) {
            if (!record.detectionEnabled[size_t(detection)])
                continue;
            const std::optional<int> regions =
                    CameraRegionSet::storedRegionCount(database, camera, detection, &error);
            if (!regions)
                return unreadable(file, error);
            if (*regions == 0)
                return QObject::tr("%1号相机第%2次检测没有区域").arg(camera + 1).arg(detection + 1);
        }
    }
    return QString();
}

} // namespace

namespace GroupCheck {

QString refusal(const QString &group, int cameras)
{
    const QString file =
            DataFolders::groupFolder(group) + QLatin1Char('/') + ParameterManager::parameterFile();
    QString error;
    if (!Database::quickCheck(file, &error))
        return unreadable(file, error);
    QString reason;
    {
        // The database handle lives only inside this block, so no copy of it is alive when
        // Database::close runs for the file.
        QSqlDatabase database = Database::open(file, &error, true);
        reason = database.isOpen() ? uncheckedIn(database, file, cameras) : unreadable(file, error);
    }
    Database::close(file);
    return reason;
}

} // namespace GroupCheck

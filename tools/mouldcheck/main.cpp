// mouldcheck: judges saved frames offline exactly as the monitor judges a detection, so that
// archived NG pictures can be checked again after a region was changed.

#include "base/database.h"
#include "base/globals.h"
#include "cycle/cameraalignment.h"
#include "cycle/framecorrection.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "params/parametermanager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "mouldcheck: %s\n", qUtf8Printable(message));
    return 2;
}

std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// The frame as the camera delivers it: 8-bit grey, or 32-bit B, G, R, x for colour cameras.
cv::Mat cameraFrame(const cv::Mat &image, bool colour)
{
    if (image.depth() != CV_8U)
        return {};
    static const int toGrey[] = {-1, -1, -1, cv::COLOR_BGR2GRAY, cv::COLOR_BGRA2GRAY};
    static const int toColour[] = {-1, cv::COLOR_GRAY2BGRA, -1, cv::COLOR_BGR2BGRA, -1};
    const int channels = image.channels();
    if (channels > 4 || channels == 2)
        return {};
    const int conversion = colour ? toColour[channels] : toGrey[channels];
    if (conversion < 0)
        return image;
    cv::Mat frame;
    cv::cvtColor(image, frame, conversion);
    return frame;
}

QJsonObject line(const QString &image)
{
    return {{QStringLiteral("image"), image}};
}

void print(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mouldcheck"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Judges images with the regions, templates and ignore mask of one camera and "
            "detection of a data folder, as the monitor does, and prints one JSON line per "
            "image: the image, resultOk, imageOk, temperatureOk, per region its index, "
            "function, regionResult, ok and alarm rectangles [left, top, right, bottom], any "
            "region run errors, and the milliseconds spent judging. Camera and detection are "
            "0-based as in the region tables: camera 0, detection 1 uses the folder cammer12. "
            "All images must have the size of the first; temperature regions read as on a "
            "simulated camera. Exit status: 0 when every image was judged, 1 when some image "
            "could not be read, 2 when the data folder cannot be used."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The data folder."));
    parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("Images to judge."),
                                 QStringLiteral("IMAGE..."));
    const QCommandLineOption cameraOption(QStringLiteral("camera"),
                                          QStringLiteral("Camera position 0..7."),
                                          QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption detectionOption(QStringLiteral("detection"),
                                             QStringLiteral("Detection 0..7."), QStringLiteral("N"),
                                             QStringLiteral("1"));
    parser.addOptions({cameraOption, detectionOption});
    parser.process(application);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 2)
        return fail(QStringLiteral("give a data folder and at least one image (see --help)"));
    const std::optional<int> camera = number(parser.value(cameraOption), 0, kCameraPositions - 1);
    const std::optional<int> detection = number(parser.value(detectionOption), 0, kDetections - 1);
    if (!camera || !detection)
        return fail(QStringLiteral("--camera and --detection must be numbers from 0 to 7"));

    // Images are named relative to where the tool was started; the data folder's own paths
    // are relative to the data folder, as for the monitor.
    QStringList images;
    for (const QString &image : arguments.mid(1))
        images << QFileInfo(image).absoluteFilePath();
    if (!QDir::setCurrent(arguments.first()))
        return fail(QStringLiteral("%1 is not a folder").arg(arguments.first()));
    QString error;
    if (!QFileInfo::exists(ParameterManager::parameterFile())
        || !Database::quickCheck(ParameterManager::parameterFile(), &error))
        return fail(QStringLiteral("%1 has no usable %2 %3")
                            .arg(arguments.first(), ParameterManager::parameterFile(), error));

    ParameterManager &manager = ParameterManager::instance();
    manager.loadSystemParameters(manager.live());
    const SystemParameters &parameters = manager.live();
    const bool colour = parameters.colorCamera[*camera] != 0;

    const cv::Mat first =
            cameraFrame(cv::imread(images.first().toStdString(), cv::IMREAD_UNCHANGED), colour);
    if (first.empty())
        return fail(QStringLiteral("cannot read %1").arg(images.first()));

    CameraRegionSet regions(*camera, VisibleCamera, &parameters);
    for (int damaged : regions.loadRegions(first.cols, first.rows, manager.parameterDatabase()))
        std::fprintf(stderr,
                     "mouldcheck: detection %d: the stored region count is out of "
                     "range; it is judged without regions\n",
                     damaged);
    regions.loadIgnoreMasks(*detection + 1);
    CameraDetector::TemplateSets templates;
    templates[*detection].load(*camera, *detection, first.cols, first.rows, colour,
                               parameters.maxTemplates);
    CameraDetector detector(regions, templates, VisibleCamera, &parameters);
    detector.prepareDetection(*detection);
    CameraAlignment alignment(parameters);
    alignment.prepare(*detection, templates[*detection].slot(0), regions);

    int unreadable = 0;
    for (const QString &image : images) {
        QJsonObject result = line(image);
        const cv::Mat frame =
                cameraFrame(cv::imread(image.toStdString(), cv::IMREAD_UNCHANGED), colour);
        if (frame.cols != first.cols || frame.rows != first.rows) {
            result.insert(QStringLiteral("error"),
                          frame.empty() ? QStringLiteral("cannot read the image")
                                        : QStringLiteral("not of the first image's size"));
            print(result);
            ++unreadable;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        detector.setFrame(*detection, frame);
        detector.setCorrectedFrame(*detection,
                                   correctedFrame(alignment, parameters, *detection, frame));
        const double correctionMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        detector.judgeDetection(*detection);
        const double milliseconds = timer.nsecsElapsed() / 1e6;
        const PositioningResult &position = alignment.positioning(*detection).lastResult();
        result.insert(QStringLiteral("shift"), QJsonArray {position.shift.x, position.shift.y});
        result.insert(QStringLiteral("angle"), position.angle);
        result.insert(QStringLiteral("score"), position.score);
        result.insert(QStringLiteral("matches"),
                      alignment.registration(*detection).lastResult().matches);
        result.insert(QStringLiteral("correctionMs"), correctionMs);

        QJsonArray judged;
        for (int k = 0; k < regions.regionCount(*detection); ++k) {
            QJsonArray boxes;
            for (const AlarmBox &box : detector.alarmRects(*detection, k))
                boxes.append(QJsonArray {box.left, box.top, box.right, box.bottom});
            judged.append(QJsonObject {
                    {QStringLiteral("index"), k},
                    {QStringLiteral("function"), regions.region(*detection, k).func},
                    {QStringLiteral("regionResult"), detector.regionResult(*detection, k)},
                    {QStringLiteral("ok"), detector.regionOk(*detection, k)},
                    {QStringLiteral("alarmRects"), boxes}});
        }
        result.insert(QStringLiteral("resultOk"), detector.resultOk());
        result.insert(QStringLiteral("imageOk"), detector.imageOk());
        result.insert(QStringLiteral("temperatureOk"), detector.temperatureOk());
        result.insert(QStringLiteral("regions"), judged);
        const QStringList errors = detector.lastReport().recordLines;
        if (!errors.isEmpty())
            result.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
        result.insert(QStringLiteral("ms"), milliseconds);
        print(result);
    }
    return unreadable ? 1 : 0;
}

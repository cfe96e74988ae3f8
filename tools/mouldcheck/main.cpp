// mouldcheck: judges saved frames offline exactly as the monitor judges a detection, so that
// archived NG pictures can be checked again after a region was changed.

#include "base/database.h"
#include "base/globals.h"
#include "cycle/cameraalignment.h"
#include "cycle/framecorrection.h"
#include "detect/alignment/alignmentmeasure.h"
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

// Prints the message to standard error with the tool's prefix and gives 2, the exit status main
// returns for bad arguments or an unusable data folder.
int fail(const QString &message)
{
    std::fprintf(stderr, "mouldcheck: %s\n", qUtf8Printable(message));
    return 2;
}

// Accepts only text that toInt reads as a whole number inside low..high, both ends included; empty
// text, "1.5" or a value past either end gives nullopt, so an out-of-range --camera is refused
// before it is used as an index.
std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// The frame as the camera delivers it: 8-bit grey, or 32-bit B, G, R, x for colour cameras.
cv::Mat cameraFrame(const cv::Mat &image, bool colour)
{
    // Only 8-bit images are judged; a 16-bit image gives an empty Mat, which main then reports
    // like a file it could not read.
    if (image.depth() != CV_8U)
        return {};
    // Both tables are indexed by channel count; -1 means no conversion is needed and the image is
    // returned as it is.
    static const int toGrey[] = {-1, -1, -1, cv::COLOR_BGR2GRAY, cv::COLOR_BGRA2GRAY};
    static const int toColour[] = {-1, cv::COLOR_GRAY2BGRA, -1, cv::COLOR_BGR2BGRA, -1};
    const int channels = image.channels();
    // Two channels (grey with alpha) have no conversion, and more than four would index past the
    // tables, so both are refused with an empty Mat.
    if (channels > 4 || channels == 2)
        return {};
    // Worked example: a 3-channel BGR file for a grey camera takes toGrey[3], BGR to grey; the
    // same file for a colour camera takes toColour[3] and gains a fourth channel; a 4-channel file
    // for a colour camera hits -1 and is kept.
    const int conversion = colour ? toColour[channels] : toGrey[channels];
    if (conversion < 0)
        return image;
    cv::Mat frame;
    cv::cvtColor(image, frame, conversion);
    return frame;
}

// Sets the corrections of --alignment METHOD; false for an unknown method.
bool chooseAlignment(const QString &method, SystemParameters &parameters)
{
    // "stored" leaves the parameters exactly as they were loaded from the folder.
    if (method == QLatin1String("stored"))
        return true;
    const QStringList methods {QStringLiteral("none"), QStringLiteral("motion"),
                               QStringLiteral("feature"), QStringLiteral("fast")};
    if (!methods.contains(method))
        return false;
    // Each other method sets all three fields, so nothing of the stored correction carries into
    // the comparison: none gives -1, false, 0; motion gives 0, false, 0; feature gives -1, true,
    // 0; fast gives -1, true, 1.
    parameters.motionCorrection = method == QLatin1String("motion") ? 0 : -1;
    parameters.angleCorrectionEnabled =
            method == QLatin1String("feature") || method == QLatin1String("fast");
    parameters.registrationMethod = method == QLatin1String("fast") ? 1 : 0;
    return true;
}

// Reads the method back from the parameters rather than from the option, so --alignment stored
// reports what the folder holds; registration method 1 is fast, as chooseAlignment sets it.
QString registrationName(const SystemParameters &parameters)
{
    if (!parameters.angleCorrectionEnabled)
        return QStringLiteral("none");
    return parameters.registrationMethod == 1 ? QStringLiteral("fast") : QStringLiteral("feature");
}

// What the angle correction found: the template moved and turned into the frame.
FrameMotion registeredMotion(const CameraAlignment &alignment, int detection, cv::Size size)
{
    // Reads the last result of the registration that ran for this detection, so it must follow
    // correctedFrame on the same frame; main calls it only when that frame was aligned.
    if (alignment.usesFastRegistration()) {
        const FastRegistrationResult &found = alignment.fastRegistration(detection).lastResult();
        return {found.dx, found.dy, found.angle};
    }
    // The homography maps frame points onto the template's.
    return AlignmentMeasure::motionOf(
            alignment.registration(detection).lastResult().homography.inv(), size);
}

QJsonObject line(const QString &image)
{
    return {{QStringLiteral("image"), image}};
}

// Flushes after each line so a process reading the output gets each image's result as soon as it
// is judged, not when the buffer fills.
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
            "region run errors, the angle correction's method (registration: none, feature or "
            "fast), whether it aligned the frame and the motion it found, the residual (1 minus "
            "the correlation of the judged frame with template 0 inside the regions, 0 for a "
            "perfect match), and "
            "the milliseconds spent correcting (correctionMs) and judging (ms). --alignment "
            "judges with another correction than the stored one, to compare them on the same "
            "frames. Camera and detection are "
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
    const QCommandLineOption alignmentOption(
            QStringLiteral("alignment"),
            QStringLiteral("stored (as in the folder), none, motion (motion correction), feature "
                           "(angle correction by matched features) or fast (angle correction "
                           "by the fast registration)."),
            QStringLiteral("METHOD"), QStringLiteral("stored"));
    parser.addOptions({cameraOption, detectionOption, alignmentOption});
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
    // Paths are made absolute here, before the current folder changes; otherwise relative image
    // names would be looked for inside the data folder.
    for (const QString &image : arguments.mid(1))
        images << QFileInfo(image).absoluteFilePath();
    if (!QDir::setCurrent(arguments.first()))
        return fail(QStringLiteral("%1 is not a folder").arg(arguments.first()));
    QString error;
    // Both checks run after the folder change, so a relative parameter file name is looked for in
    // the data folder; the text quickCheck fills in ends the message.
    if (!QFileInfo::exists(ParameterManager::parameterFile())
        || !Database::quickCheck(ParameterManager::parameterFile(), &error))
        return fail(QStringLiteral("%1 has no usable %2 %3")
                            .arg(arguments.first(), ParameterManager::parameterFile(), error));

    ParameterManager &manager = ParameterManager::instance();
    // Loads the stored system parameters into the manager's live set and then works on a copy, so
    // --alignment changes only the copy that the regions, detector and alignment below are given.
    manager.loadSystemParameters(manager.live());
    SystemParameters parameters = manager.live();
    if (!chooseAlignment(parser.value(alignmentOption), parameters))
        return fail(QStringLiteral("--alignment must be stored, none, motion, feature or fast"));
    // Whether frames are turned into four-channel colour or grey follows the stored setting of the
    // chosen camera, not the image files.
    const bool colour = parameters.colorCamera[*camera] != 0;

    // The first image fixes the frame size for the regions, templates and every later image; if it
    // cannot be read the tool stops with status 2, as nothing can be loaded without it.
    const cv::Mat first =
            cameraFrame(cv::imread(images.first().toStdString(), cv::IMREAD_UNCHANGED), colour);
    if (first.empty())
        return fail(QStringLiteral("cannot read %1").arg(images.first()));

    CameraRegionSet regions(*camera, VisibleCamera, &parameters);
    // loadRegions returns the detections whose stored region count it rejected; each is reported
    // and judging goes on.
    for (int damaged : regions.loadRegions(first.cols, first.rows, manager.parameterDatabase()))
        std::fprintf(stderr,
                     "mouldcheck: detection %d: the stored region count is out of "
                     "range; it is judged without regions\n",
                     damaged);
    // The ignore masks are named by detection counted from 1, so detection 1 passes 2.
    regions.loadIgnoreMasks(*detection + 1);
    CameraDetector::TemplateSets templates;
    // Only the chosen detection's template set is loaded; the other sets in TemplateSets stay as
    // constructed.
    templates[*detection].load(*camera, *detection, first.cols, first.rows, colour,
                               parameters.maxTemplates);
    CameraDetector detector(regions, templates, VisibleCamera, &parameters);
    // The detector is prepared for the detection before any frame is set, and the alignment is
    // prepared from template slot 0 and the loaded regions, which the correction of each frame
    // then uses.
    detector.prepareDetection(*detection);
    CameraAlignment alignment(parameters);
    alignment.prepare(*detection, templates[*detection].slot(0), regions);

    int unreadable = 0;
    for (const QString &image : images) {
        QJsonObject result = line(image);
        const cv::Mat frame =
                cameraFrame(cv::imread(image.toStdString(), cv::IMREAD_UNCHANGED), colour);
        // An unreadable file gives an empty Mat whose zero size fails this test too; the message
        // tells the two cases apart, the image is counted and the loop moves on.
        if (frame.cols != first.cols || frame.rows != first.rows) {
            result.insert(QStringLiteral("error"),
                          frame.empty() ? QStringLiteral("cannot read the image")
                                        : QStringLiteral("not of the first image's size"));
            print(result);
            ++unreadable;
            continue;
        }
        // One timer measures the correction and then, once restarted, the judging alone.
        QElapsedTimer timer;
        timer.start();
        // The raw frame is set first; the corrected one, built by correctedFrame from the prepared
        // alignment, is what the judging and the residual below read.
        detector.setFrame(*detection, frame);
        detector.setCorrectedFrame(*detection,
                                   correctedFrame(alignment, parameters, *detection, frame));
        const double correctionMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        detector.judgeDetection(*detection);
        const double milliseconds = timer.nsecsElapsed() / 1e6;
        const cv::Mat &judgedFrame = detector.correctedFrame(*detection);
        result.insert(QStringLiteral("registration"), registrationName(parameters));
        // aligned is written only with angle correction on, and motion only for a frame that was
        // aligned.
        if (parameters.angleCorrectionEnabled) {
            const bool aligned = alignment.lastAligned(*detection);
            result.insert(QStringLiteral("aligned"), aligned);
            if (aligned) {
                const FrameMotion motion = registeredMotion(alignment, *detection, frame.size());
                result.insert(QStringLiteral("motion"),
                              QJsonArray {motion.dx, motion.dy, motion.angle});
            }
        }
        // Compares template slot 0 with the judged frame inside the alignment's judged areas, so
        // it measures the frame after correction.
        result.insert(QStringLiteral("residual"),
                      AlignmentMeasure::residual(templates[*detection].slot(0), judgedFrame,
                                                 alignment.judgedAreas(*detection)));
        // Positioning and registration results are written for every method, whichever correction
        // was chosen.
        const PositioningResult &position = alignment.positioning(*detection).lastResult();
        result.insert(QStringLiteral("shift"), QJsonArray {position.shift.x, position.shift.y});
        result.insert(QStringLiteral("angle"), position.angle);
        result.insert(QStringLiteral("score"), position.score);
        result.insert(QStringLiteral("matches"),
                      alignment.registration(*detection).lastResult().matches);
        result.insert(QStringLiteral("correctionMs"), correctionMs);

        QJsonArray judged;
        // One entry per region of the detection, indexed as in the region tables, each with its
        // alarm boxes as [left, top, right, bottom].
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
        // Run errors come from the last report's record lines; the key is left out when there are
        // none.
        const QStringList errors = detector.lastReport().recordLines;
        if (!errors.isEmpty())
            result.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors));
        result.insert(QStringLiteral("ms"), milliseconds);
        print(result);
    }
    // Any skipped image gives 1, however many others were judged.
    return unreadable ? 1 : 0;
}

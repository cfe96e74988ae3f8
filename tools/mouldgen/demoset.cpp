/*
 * Writes the demo set file by file. DemoSet::write builds one MouldImageGenerator per camera,
 * optionally writes its poses, then for each scene renders every variant's frames into the
 * camera's replay folder and, for cameras below kTemplateCameras, renders each template slot once
 * and writes it for every detection that judges the scene. writeImage encodes each image in memory
 * and hands the bytes to AtomicFile; writePoses records the pose of each frame index the frames
 * and templates use. The first file that cannot be written ends the whole set with its message.
 */
#include "demoset.h"

#include "base/atomicfile.h"
#include "base/datafolders.h"
#include "mouldimagegenerator.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace {

// Frames past this index are not used by the replay folders, so templates never repeat one.
constexpr int kTemplateFrameBase = 1000;
// Camera positions a data folder has template folders for.
constexpr int kTemplateCameras = 8;

bool writeImage(const QString &path, const cv::Mat &image, QString *error)
{
    std::vector<uchar> bytes;
    // A path ending in ".bmp" is encoded as BMP and any other as PNG; templates use .bmp, frames
    // .png.
    const std::string extension = path.endsWith(QLatin1String(".bmp")) ? ".bmp" : ".png";
    // Parent folders are made first; a failing mkpath or encoder gives a message without detail.
    if (!QDir().mkpath(QFileInfo(path).path()) || !cv::imencode(extension, image, bytes)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QString writeError;
    if (!AtomicFile::write(
                path, QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())),
                &writeError)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, writeError);
        return false;
    }
    return true;
}

bool writePoses(const MouldImageGenerator &generator, int frames, int templates,
                const QString &path, QString *error)
{
    // Example: 4 frames and 2 templates list the indices 0, 1, 2, 3, 1000, 1001.
    QList<int> written;
    for (int frame = 0; frame < frames; ++frame)
        written << frame;
    for (int slot = 0; slot < templates; ++slot)
        written << kTemplateFrameBase + slot;
    QByteArray text;
    for (int frame : qAsConst(written)) {
        const MouldImageGenerator::Pose pose = generator.pose(frame);
        // One line per index, each value with four decimals.
        text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                        .arg(frame)
                        .arg(pose.dx, 0, 'f', 4)
                        .arg(pose.dy, 0, 'f', 4)
                        .arg(pose.angle, 0, 'f', 4)
                        .arg(pose.gain, 0, 'f', 4)
                        .arg(pose.blur, 0, 'f', 4)
                        .toUtf8();
    }
    QString writeError;
    if (!QDir().mkpath(QFileInfo(path).path()) || !AtomicFile::write(path, text, &writeError)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, writeError);
        return false;
    }
    return true;
}

} // namespace

QString DemoSet::serial(const DemoSetOptions &options, int camera)
{
    // Camera 0 with prefix REPLAYCAM gives REPLAYCAM01, and camera 9 gives REPLAYCAM10.
    return options.serialPrefix + QStringLiteral("%1").arg(camera + 1, 2, 10, QLatin1Char('0'));
}

QList<int> DemoSet::sceneDetections(const DemoSetOptions &options, MouldImageGenerator::Scene scene)
{
    // Detection 0 judges the product, detection 1 the empty mould.
    if (scene == MouldImageGenerator::Scene::Product)
        return {0};
    // Example: emptyMouldDetections {3, 5} gives {1, 3, 5}.
    return QList<int> {1} + options.emptyMouldDetections;
}

bool DemoSet::write(const DemoSetOptions &options, QString *error)
{
    using Scene = MouldImageGenerator::Scene;
    const QDir folder(options.folder);
    for (int camera = 0; camera < options.cameras; ++camera) {
        MouldImageGenerator generator(options.sizes[camera % options.sizes.size()], options.seed,
                                      camera, options.jitter);
        const QString device = QDir(folder.filePath(DataFolders::replayFolder()))
                                       .filePath(serial(options, camera));
        // Good and fault frames share indices from 0, so the poses cover the larger of the two
        // counts.
        if (options.writePoses
            && !writePoses(generator, std::max(options.goodFrames, options.faultFrames),
                           camera < kTemplateCameras ? options.templates : 0,
                           QDir(device).filePath(QStringLiteral("poses.txt")), error))
            return false;
        for (const Scene scene : {Scene::Product, Scene::Empty}) {
            const QString sceneName = MouldImageGenerator::sceneName(scene);
            for (const QString &variant : MouldImageGenerator::variants(scene)) {
                // Only "good" uses goodFrames; every other variant uses faultFrames, so
                // --fault-frames 0 writes no fault frames.
                const int frames =
                        variant == QLatin1String("good") ? options.goodFrames : options.faultFrames;
                for (int frame = 0; frame < frames; ++frame) {
                    // Frame 7 of the good variant lands in <device>/<scene>/good/frame007.png.
                    const QString path = QStringLiteral("%1/%2/%3/frame%4.png")
                                                 .arg(device, sceneName, variant)
                                                 .arg(frame, 3, 10, QLatin1Char('0'));
                    if (!writeImage(path, generator.render(scene, variant, frame), error))
                        return false;
                }
            }
            // Cameras from kTemplateCameras on get frames but no templates, which is why
            // writePoses gets 0 template slots for them.
            if (camera >= kTemplateCameras)
                continue;
            for (int slot = 0; slot < options.templates; ++slot) {
                // Templates are drawn from indices from kTemplateFrameBase on, so no template
                // equals a replay frame; one rendered image serves every detection of the scene.
                const cv::Mat image =
                        generator.render(scene, QStringLiteral("good"), kTemplateFrameBase + slot);
                for (int detection : sceneDetections(options, scene)) {
                    const QString path =
                            folder.filePath(DataFolders::templateFile(camera, detection, slot));
                    if (!writeImage(path, image, error))
                        return false;
                }
            }
        }
    }
    return true;
}

/*
 * Maps replay devices onto the file system. The root, scene file and rate come from panel
 * settings, with DataFolders defaults. A device is a subfolder of the root, and its frames are the
 * PNG or BMP files inside it. devices() and allFrames() search at any depth, while frames() looks
 * only directly inside a scene/variant folder and falls back to good and then to everything.
 * readScene() reads the scene file through AtomicFile and parses it with ReplayScene.
 */
#include "camera/replay/replayfolder.h"

#include "base/atomicfile.h"
#include "base/datafolders.h"
#include "base/panelsettings.h"
#include "camera/cameradescriptor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

const QStringList &frameFilters()
{
    static const QStringList filters = {QStringLiteral("*.png"), QStringLiteral("*.bmp")};
    return filters;
}

QStringList framesIn(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    // Only files directly in the folder, sorted by name, are returned as full paths.
    for (const QString &name : dir.entryList(frameFilters(), QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

namespace ReplayFolder {

QString root()
{
    return PanelSettings::value(QStringLiteral("replayFolder"), DataFolders::replayFolder())
            .toString();
}

QString sceneFile()
{
    return PanelSettings::value(QStringLiteral("replaySceneFile"), DataFolders::replaySceneFile())
            .toString();
}

double framesPerSecond()
{
    bool ok = false;
    const double value =
            PanelSettings::value(QStringLiteral("replayFramesPerSecond"), 10).toDouble(&ok);
    // A setting that is not a number gives 10; others are clamped, so 1000 becomes 200 and 0.1
    // becomes 0.5.
    return ok ? qBound(0.5, value, 200.0) : 10.0;
}

QStringList devices()
{
    QStringList serials;
    const QDir dir(root());
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A longer name would not survive the descriptor and could never be found again.
        if (name.size() > CameraDescriptor::kSerialCapacity)
            continue;
        const QString folder = dir.filePath(name);
        // A device is listed only while plugged and holding at least one frame somewhere below it.
        if (isPlugged(folder) && !allFrames(folder).isEmpty())
            serials << name;
    }
    return serials;
}

QString deviceFolder(const QString &serial)
{
    return QDir(root()).filePath(serial);
}

bool isPlugged(const QString &folder)
{
    // Any file or folder named "unplugged" inside the device folder counts as the marker.
    return QFileInfo(folder).isDir() && !QFileInfo::exists(folder + QStringLiteral("/unplugged"));
}

QStringList allFrames(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, frameFilters(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorting full paths orders frames by subfolder path first, then by name.
    files.sort();
    return files;
}

QStringList frames(const QString &folder, const QString &scene, const QString &variant)
{
    const QDir device(folder);
    // For variant "stuck-part" with no frames there, "<scene>/good" is tried; a variant of "good"
    // is simply checked twice.
    for (const QString &choice : {variant, QStringLiteral("good")}) {
        const QStringList files = framesIn(device.filePath(scene + QLatin1Char('/') + choice));
        if (!files.isEmpty())
            return files;
    }
    return allFrames(folder);
}

std::optional<ReplayScene> readScene(const QString &sceneFile)
{
    const std::optional<QByteArray> content = AtomicFile::read(sceneFile);
    // When AtomicFile::read gives nothing, the default scene (product good) is returned rather
    // than nullopt, so the camera keeps running.
    if (!content)
        return ReplayScene();
    return ReplayScene::parse(*content);
}

} // namespace ReplayFolder

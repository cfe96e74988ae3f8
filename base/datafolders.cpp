/*
 * Builds each relative name from fixed prefixes and from the 0-based camera and detection numbers,
 * adding 1 where a folder name carries them. Composite names such as templateFile, testFrameFolder
 * and defaultGroupFolder are assembled from the simpler builders, so a change to a base name
 * carries through to all of them. isTemplateFolder and templateSlot work the other way,
 * recognising names of the forms these builders produce.
 */
#include "base/datafolders.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kTemplatePrefix = QStringLiteral("template");
const QString kBitmapSuffix = QStringLiteral(".bmp");

} // namespace

QString DataFolders::templateFolder(int camera, int detection)
{
    // The two numbers are joined without a separator; isTemplateFolder accepts only the digits 1
    // to 8 in each place.
    return QStringLiteral("cammer%1%2").arg(camera + 1).arg(detection + 1);
}

bool DataFolders::isTemplateFolder(const QString &name)
{
    static const QRegularExpression folder(QStringLiteral("^cammer[1-8][1-8]$"));
    return folder.match(name).hasMatch();
}

QString DataFolders::templateName(int slot)
{
    return kTemplatePrefix + QString::number(slot) + kBitmapSuffix;
}

int DataFolders::templateSlot(const QString &name)
{
    if (!name.startsWith(kTemplatePrefix) || !name.endsWith(kBitmapSuffix))
        return -1;
    // For "template12.bmp" the digits are "12". For "template.bmp" they are empty, and the slot is
    // -1.
    const QString digits = name.mid(kTemplatePrefix.size(),
                                    name.size() - kTemplatePrefix.size() - kBitmapSuffix.size());
    // toInt() alone would take a sign or blanks.
    const bool plain = !digits.isEmpty()
            && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
    bool ok = false;
    // toInt still fails for a digit run too long for an int, such as eleven digits, which also
    // gives -1.
    const int slot = digits.toInt(&ok);
    return plain && ok ? slot : -1;
}

QString DataFolders::templateFilter()
{
    return kTemplatePrefix + QLatin1Char('*') + kBitmapSuffix;
}

QString DataFolders::templateFile(int camera, int detection, int slot)
{
    return templateFolder(camera, detection) + QLatin1Char('/') + templateName(slot);
}

QString DataFolders::ignoreMaskFile(int camera, int detection)
{
    return templateFolder(camera, detection) + QStringLiteral("/ignorepoint.bmp");
}

QString DataFolders::regionTable(int camera)
{
    return QStringLiteral("cammer%1").arg(camera);
}

QString DataFolders::alarmFolder(int camera, int detection, bool ok)
{
    return QStringLiteral("alarmimage/camera%1/detect%2/%3")
            .arg(camera + 1)
            .arg(detection + 1)
            .arg(ok ? QLatin1String("OK") : QLatin1String("NG"));
}

QString DataFolders::alarmImageName(const QDateTime &taken, int failedRegion)
{
    const QString stamp = taken.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    // A failedRegion of 0 or less adds no prefix, so the name is the time stamp alone.
    return (failedRegion > 0 ? QStringLiteral("%1_%2").arg(failedRegion).arg(stamp) : stamp)
            + QStringLiteral(".jpg");
}

QString DataFolders::testFrameFolder(int camera, int detection)
{
    return QStringLiteral("originalimage/") + templateFolder(camera, detection);
}

QString DataFolders::testFrameName(const QDateTime &taken)
{
    // Test frames share the template prefix and suffix, so templateFilter matches them too. The
    // dashes in the stamp stop templateSlot from reading them as slots.
    return kTemplatePrefix + taken.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) + kBitmapSuffix;
}

QString DataFolders::recordFolder()
{
    return QStringLiteral("RECORD");
}

QString DataFolders::statisticsFolder()
{
    return QStringLiteral("ResStatistics");
}

QString DataFolders::groupRoot()
{
    return QStringLiteral("paraGroup");
}

QString DataFolders::groupFolder(const QString &name)
{
    return groupRoot() + QLatin1Char('/') + name;
}

QString DataFolders::defaultGroup()
{
    return QStringLiteral("default");
}

QString DataFolders::defaultGroupFolder()
{
    return groupFolder(defaultGroup());
}

QString DataFolders::replayFolder()
{
    return QStringLiteral("replay");
}

QString DataFolders::replaySceneFile()
{
    return replayFolder() + QStringLiteral("/scene.txt");
}

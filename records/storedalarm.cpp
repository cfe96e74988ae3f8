/*
 * Reads, writes and removes the stored alarm in alarm.txt. load() tells three cases apart: no file
 * means no alarm, a file that parses gives that alarm, and any other file gives a default
 * StoredAlarm with no NG cameras. save() writes the words in the order parse() reads them, so a
 * saved alarm with values in range loads back the same.
 */
#include "records/storedalarm.h"

#include "base/atomicfile.h"
#include "params/systemparameters.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {

std::optional<StoredAlarm> parse(const QByteArray &content)
{
    // Blanks and line breaks collapse to single spaces, so save's trailing newline adds no empty
    // word: "3 0 2\n" gives detection 3, side 0 and NG camera 2, when all are in range.
    const QList<QByteArray> words = content.simplified().split(' ');
    // Fewer than two words cannot hold both detection and side.
    if (words.size() < 2)
        return std::nullopt;
    StoredAlarm alarm;
    QList<int> values;
    for (const QByteArray &word : words) {
        bool ok = false;
        const int value = word.toInt(&ok);
        // One word that is not a number, or is negative, such as "3 x", rejects the whole file.
        if (!ok || value < 0)
            return std::nullopt;
        values << value;
    }
    alarm.detection = values.takeFirst();
    alarm.sideSelector = values.takeFirst();
    // The side selector may only be 0 or 1.
    if (alarm.detection >= kDetections || alarm.sideSelector > 1)
        return std::nullopt;
    // The NG camera list may be empty: "3 0" parses.
    for (int camera : qAsConst(values)) {
        if (camera >= kCameraPositions)
            return std::nullopt;
        alarm.ngCameras << camera;
    }
    return alarm;
}

} // namespace

std::optional<StoredAlarm> StoredAlarm::load()
{
    // Checked before reading so that a missing file, meaning no alarm, is told apart from one that
    // cannot be read.
    if (!QFileInfo::exists(fileName()))
        return std::nullopt;
    const std::optional<QByteArray> content = AtomicFile::read(fileName());
    if (content) {
        if (std::optional<StoredAlarm> alarm = parse(*content))
            return alarm;
    }
    qWarning("%s cannot be read or understood; taking it as an alarm of the mould check",
             qUtf8Printable(fileName()));
    return StoredAlarm();
}

bool StoredAlarm::save(QString *error) const
{
    QByteArray content = QByteArray::number(detection) + ' ' + QByteArray::number(sideSelector);
    for (int camera : ngCameras)
        content += ' ' + QByteArray::number(camera);
    QString why;
    if (AtomicFile::write(fileName(), content + '\n', &why))
        return true;
    qCritical("The alarm could not be kept in %s: %s", qUtf8Printable(fileName()),
              qUtf8Printable(why));
    if (error)
        *error = why;
    return false;
}

bool StoredAlarm::remove()
{
    QFile file(fileName());
    // A file that is already gone counts as removed.
    if (!file.exists())
        return true;
    if (file.remove()) {
        AtomicFile::syncFolder(QFileInfo(fileName()).absolutePath());
        return true;
    }
    qCritical("The cleared alarm could not be removed from %s: %s", qUtf8Printable(fileName()),
              qUtf8Printable(file.errorString()));
    return false;
}

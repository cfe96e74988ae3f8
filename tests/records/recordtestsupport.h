#pragma once

#include "tests/support/workfolder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <opencv2/core/mat.hpp>

struct RecordLine
{
    QString time;
    QString level;
    QString text;
};

// The lines of a record file in the order they were written, read through a private read-only
// connection so that the record's own connection is left alone.
QList<RecordLine> recordLines(const QString &path);
QStringList recordTexts(const QString &path);
// A record file holding the given texts (times and levels are placeholders).
bool writeRecordFile(const QString &path, const QStringList &texts);

// A small 32-bit frame whose colour names id (0..255), readable again from a JPEG.
cv::Mat taggedImage(int id, int width = 64, int height = 48);
// The id of a decoded tagged image, or -1 when the file does not decode as one.
int imageTag(const QString &path);

// Sets a file's modification time.
bool setModified(const QString &path, const QDateTime &time);

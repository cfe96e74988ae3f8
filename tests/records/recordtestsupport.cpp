/*
 * Helpers for the record tests: reading and creating SQLite record files, making images whose
 * colour carries a small id that survives JPEG, and setting file times. Each database helper opens
 * its own temporary connection through withConnection, runs one lambda on a query and removes the
 * connection again, so no connection outlives a call.
 */
#include "recordtestsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

// Each connection gets a fresh UUID name, so it never clashes with a connection already open on
// the same file. The inner block matters: the QSqlDatabase and QSqlQuery must be destroyed before
// removeDatabase, or Qt reports the connection as still in use. Returns false when the open fails
// or when work returns false.
template<typename Work>
bool withConnection(const QString &path, bool readOnly, Work work)
{
    const QString name = QUuid::createUuid().toString();
    bool done = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (readOnly)
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            done = work(query);
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// Tag colours stay 16 apart in each channel, far beyond what JPEG changes on a flat image.
constexpr int kTagStep = 16;

} // namespace

QList<RecordLine> recordLines(const QString &path)
{
    QList<RecordLine> lines;
    // A failed SELECT, for example on a file without a RECORD table, leaves the list empty.
    withConnection(path, true, [&lines](QSqlQuery &query) {
        if (!query.exec(QStringLiteral(
                    "SELECT recordtime, recordpassword, remarks FROM RECORD ORDER BY rowid")))
            return false;
        while (query.next())
            lines.append({query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toString()});
        return true;
    });
    return lines;
}

QStringList recordTexts(const QString &path)
{
    QStringList texts;
    for (const RecordLine &line : recordLines(path))
        texts << line.text;
    return texts;
}

bool writeRecordFile(const QString &path, const QStringList &texts)
{
    return withConnection(path, false, [&texts](QSqlQuery &query) {
        // This fails if RECORD already exists, so the path must name a new or empty database.
        if (!query.exec(QStringLiteral("CREATE TABLE RECORD(recordtime VARCHAR(255),"
                                       "recordpassword VARCHAR(255),remarks VARCHAR(1024))")))
            return false;
        for (const QString &text : texts) {
            query.prepare(QStringLiteral("INSERT INTO RECORD VALUES ('12.00.00', 'Unlogged', ?)"));
            query.addBindValue(text);
            if (!query.exec())
                return false;
        }
        return true;
    });
}

cv::Mat taggedImage(int id, int width, int height)
{
    // For id 77, high is 4 and low is 13, giving blue 72, green 216 and red 128. Each channel sits
    // in the middle of its 16-wide band.
    const int high = id / kTagStep;
    const int low = id % kTagStep;
    return cv::Mat(
            height, width, CV_8UC4,
            cv::Scalar(high * kTagStep + kTagStep / 2, low * kTagStep + kTagStep / 2, 128, 0));
}

int imageTag(const QString &path)
{
    const cv::Mat image = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_COLOR);
    if (image.empty())
        return -1;
    const cv::Scalar mean = cv::mean(image);
    // Dividing by 16 drops any drift under 8. Blue 72 gives 64 and green 216 gives 13, so 77 comes
    // back.
    return int(mean[0]) / kTagStep * kTagStep + int(mean[1]) / kTagStep;
}

bool setModified(const QString &path, const QDateTime &time)
{
    // setFileTime needs an open file, hence the open in read-write mode.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
            && file.setFileTime(time, QFileDevice::FileModificationTime);
}

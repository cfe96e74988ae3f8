/*
 * Builds the demo scene's data folder in an order that matters: write creates the default
 * databases, then the replay frames and templates through DemoSet, then replaces the templates of
 * the chosen detections with the mould detection's, and last opens the parameter database once to
 * rewrite cavity regions and the differing judging settings. Each helper reports failure by
 * returning false and filling the optional error text through fail, and write stops at the first
 * failure.
 */
#include "demoscene.h"

#include "base/database.h"
#include "base/datafolders.h"
#include "demoset.h"
#include "detect/cameraregionset.h"
#include "detect/clustomrect.h"
#include "params/defaultdata.h"
#include "params/parametermanager.h"
#include "params/parameterrows.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

constexpr int kCamera = 0;
constexpr int kProductDetection = 0;
constexpr int kMouldDetection = 1;
constexpr int kSensitivity = 40;

// Sets the message only when the caller asked for one, and returns false so callers can return its
// result directly.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// One region over each cavity of the frames, with a margin for flash.
bool addCavityRegions(CameraRegionSet &regions, int detection, int productOutput)
{
    // QRect with two QPoints takes both corners as inclusive, so each cavity region is 186 x 166
    // pixels, e.g. 275 - 90 + 1 = 186.
    const QRect cavities[] = {
            QRect(QPoint(90, 55), QPoint(275, 220)), QRect(QPoint(370, 55), QPoint(555, 220)),
            QRect(QPoint(90, 280), QPoint(275, 445)), QRect(QPoint(370, 280), QPoint(555, 445))};
    for (const QRect &cavity : cavities) {
        const int k = regions.addRegion(detection, std::make_unique<ClustomRect>(cavity));
        // A negative index means the detection takes no more regions, which stops the loop and
        // makes writeRegions fail without saving.
        if (k < 0)
            return false;
        regions.setSensitivity(detection, k, kSensitivity);
        // Only the product detection drives an output, and the default of -1 leaves it driving
        // none.
        if (detection == kProductDetection && productOutput >= 0)
            regions.setOutN(k, productOutput);
    }
    return true;
}

bool copyEmptyMouldTemplates(const QDir &folder, int detection, QString *error)
{
    const QDir source(folder.filePath(DataFolders::templateFolder(kCamera, kMouldDetection)));
    const QString targetName = DataFolders::templateFolder(kCamera, detection);
    // mkpath also succeeds when the folder already exists.
    if (!folder.mkpath(targetName))
        return fail(error, QStringLiteral("cannot create %1").arg(targetName));
    QDir target(folder.filePath(targetName));
    // The target's own templates go first so that none remain beside the copies; QFile::copy also
    // fails on an existing destination.
    for (const QString &name : target.entryList({DataFolders::templateFilter()}))
        target.remove(name);
    for (const QString &name : source.entryList({DataFolders::templateFilter()})) {
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            return fail(error, QStringLiteral("cannot copy %1").arg(source.filePath(name)));
    }
    return true;
}

bool writeRegions(const QSqlDatabase &database, const DemoScene::Options &options, QString *error)
{
    const SystemParameters parameters = DemoScene::judgingParameters();
    // The set keeps the address of parameters, which lives until this function returns.
    CameraRegionSet regions(kCamera, VisibleCamera, &parameters);
    // Loading the stored regions first keeps those of detections not in regionDetections in the
    // set that is saved.
    regions.loadRegions(DemoScene::kFrameSize.width(), DemoScene::kFrameSize.height(), database);
    for (int detection : options.regionDetections) {
        regions.deleteAllRegions(detection);
        if (!addCavityRegions(regions, detection, options.productOutput))
            return fail(error, QStringLiteral("detection %1 takes no more regions").arg(detection));
    }
    return regions.saveRegions(database, error);
}

// Writes every position in which the judging settings differ from a fresh record into its
// sysparam row, leaving the row's other positions as they are stored.
bool writeJudgingSettings(const QSqlDatabase &database, QString *error)
{
    using namespace ParameterRows;
    SystemParameters fresh;
    SystemParameters judging = DemoScene::judgingParameters();
    const QVector<Row> freshRows = rows(fresh, Use::Save);
    const QVector<Row> judgingRows = rows(judging, Use::Save);
    QSqlQuery query(database);
    // Both row lists come from the same rows call on the same type, so r and i name the same
    // setting in each; a row is read from sysparam only when one of its positions differs, and
    // updated only then.
    for (int r = 0; r < judgingRows.size(); ++r) {
        const Row &row = judgingRows.at(r);
        QStringList values;
        for (int i = 0; i < row.positions.size(); ++i) {
            if (*row.positions.at(i) == *freshRows.at(r).positions.at(i))
                continue;
            if (values.isEmpty()) {
                if (!Database::exec(query,
                                    QStringLiteral("SELECT value FROM sysparam WHERE name = ?"),
                                    {row.key}, error))
                    return false;
                if (!query.next())
                    return fail(error, QStringLiteral("sysparam has no row %1").arg(row.key));
                // The stored value holds the row's positions separated by single spaces.
                values = query.value(0).toString().split(QLatin1Char(' '));
            }
            // A stored value shorter than the row is padded with zeros, e.g. stored "5 7" with
            // position 3 changed to 30 becomes "5 7 0 30".
            while (values.size() <= i)
                values << QStringLiteral("0");
            values[i] = QString::number(*row.positions.at(i));
        }
        if (!values.isEmpty()
            && !Database::exec(query,
                               QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"),
                               {values.join(QLatin1Char(' ')), row.key}, error))
            return false;
    }
    return true;
}

} // namespace

namespace DemoScene {

QString serial()
{
    return DemoSet::serial(DemoSetOptions(), kCamera);
}

bool write(const QString &folder, const Options &options, QString *error)
{
    if (!DefaultData::create(folder, error))
        return false;
    DemoSetOptions demo;
    demo.folder = folder;
    demo.cameras = 1;
    demo.sizes = {kFrameSize};
    if (!DemoSet::write(demo, error))
        return false;
    const QDir data(folder);
    for (int detection : options.emptyMouldDetections) {
        if (!copyEmptyMouldTemplates(data, detection, error))
            return false;
    }

    const QString path = data.filePath(ParameterManager::parameterFile());
    bool written = false;
    {
        const QSqlDatabase database = Database::open(path, error, true);
        // The judging settings are written only after the regions were saved.
        written = database.isOpen() && writeRegions(database, options, error)
                && writeJudgingSettings(database, error);
    }
    Database::close(path);
    return written;
}

SystemParameters judgingParameters()
{
    // Fields not set here keep their fresh values and so are not written by writeJudgingSettings.
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 5;
    p.alarmArea = 30;
    p.maxTemplates = 2;
    p.exposeTime.fill(30);
    p.adjustPlus.fill(32);
    p.motionCorrection = -1;
    return p;
}

} // namespace DemoScene

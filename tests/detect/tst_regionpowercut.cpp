#include "base/database.h"
#include "detect/cameraregionset.h"
#include "powercut.h"
#include "powercutregions.h"
#include "tests/params/datafolder.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int kKills = 30;

} // namespace

// A power cut while the area editor stores a camera's regions: the file holds the set before
// or the set after, never part of each.
class TestRegionPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void storedRegionsAreOneWholeSet();
};

void TestRegionPowerCut::storedRegionsAreOneWholeSet()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("Kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    DataFolder folder;
    QVERIFY(folder.isValid());
    const SystemParameters parameters = PowerCutRegions::parameters();
    CameraRegionSet sets[2] {{0, VisibleCamera, &parameters}, {0, VisibleCamera, &parameters}};
    PowerCutRegions::fill(sets[0], 1);
    PowerCutRegions::fill(sets[1], 2);
    QVERIFY(!sets[0].sameAs(sets[1]));
    int midSave = 0;
    QSet<int> seen;

    for (int kill = 0; kill < kKills; ++kill) {
        QVERIFY(PowerCut::killAtRandomMoment(QStringLiteral(POWERCUT_CHILD), {folder.path()},
                                             random));
        if (QFile::exists("PARAM.db-journal"))
            ++midSave; // a hot journal: the kill landed inside the transaction

        // The next start: the camera reads its regions.
        QVERIFY(integrityOk("PARAM.db"));
        CameraRegionSet loaded(0, VisibleCamera, &parameters);
        QVERIFY(loaded.loadRegions(1280, 1024, Database::open("PARAM.db", nullptr, true))
                        .isEmpty());
        Database::close("PARAM.db");
        const int tag = loaded.sameAs(sets[0]) ? 1 : loaded.sameAs(sets[1]) ? 2 : -1;
        QVERIFY2(tag > 0, qPrintable(QStringLiteral("kill %1: mixed regions").arg(kill)));
        seen.insert(tag);
    }
    qInfo("%d kills while saving, %d of them inside the transaction", kKills, midSave);
    QCOMPARE(seen.size(), 2);
}

QTEST_GUILESS_MAIN(TestRegionPowerCut)
#include "tst_regionpowercut.moc"

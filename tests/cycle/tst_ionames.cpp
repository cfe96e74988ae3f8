/*
 * Checks the default input and output names that IoNames::forMode gives for machine modes 0, 1 and
 * 2, and how an optional list of lines replaces some of them. Each data row pairs a mode with the
 * expected input and output names, and the last test shows which line renames which name.
 */
#include "base/globals.h"
#include "cycle/ionames.h"

#include <QtTest>

class TestIoNames : public QObject
{
    Q_OBJECT

private slots:
    // Every expected name below is the one shown under languageIndex 1, so it is set before any
    // test runs.
    void initTestCase() { languageIndex = 1; }
    void namesPerMachineType_data();
    void namesPerMachineType();
    void nameFileRenamesTheFirstFour();
};

void TestIoNames::namesPerMachineType_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");

    const QString rsv = QStringLiteral("RSV");
    QTest::newRow("standard") << 0 << QStringList {"Open", "Safety", "Back", rsv, rsv}
                              << QStringList {"Clmp", "Thim", "Alrm", rsv, rsv};
    QTest::newRow("two-colour") << 1
                                << QStringList {"Open", "Safety", "Left mold", "Right mold", rsv}
                                << QStringList {"Clmp", "Transfer mold", "Alrm", rsv, rsv};
    QTest::newRow("turntable") << 2
                               << QStringList {"Shift left", "Reset key", "Start key",
                                               "Shift right", rsv}
                               << QStringList {"Transfer mold", "Thim", "Alrm", rsv, rsv};
}

void TestIoNames::namesPerMachineType()
{
    QFETCH(int, mode);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);

    const IoNames names = IoNames::forMode(mode, std::nullopt);
    for (int i = 0; i < IoNames::kCount; ++i) {
        // QStringList::value reads an index past the end of a short row as an empty string instead
        // of going out of bounds.
        QCOMPARE(names.inputs[size_t(i)], inputs.value(i));
        QCOMPARE(names.outputs[size_t(i)], outputs.value(i));
    }
}

void TestIoNames::nameFileRenamesTheFirstFour()
{
    const QStringList lines {"Mould open", "",  "Ejector back", "Spare in", "Clamp",
                             "Ejector",    " ", "Spare out"};
    const IoNames names = IoNames::forMode(0, lines);
    QCOMPARE(names.inputs[0], QStringLiteral("Mould open"));
    QCOMPARE(names.inputs[1], QStringLiteral("Safety"));
    QCOMPARE(names.inputs[2], QStringLiteral("Ejector back"));
    QCOMPARE(names.inputs[3], QStringLiteral("Spare in"));
    // Input 4 has no line of its own, so it keeps RSV.
    QCOMPARE(names.inputs[4], QStringLiteral("RSV"));
    QCOMPARE(names.outputs[0], QStringLiteral("Clamp"));
    QCOMPARE(names.outputs[2], QStringLiteral("Alrm"));
    QCOMPARE(names.outputs[3], QStringLiteral("Spare out"));

    // A short file renames what it has.
    const IoNames shortFile = IoNames::forMode(0, QStringList {"Mould open"});
    QCOMPARE(shortFile.inputs[0], QStringLiteral("Mould open"));
    // With a single line only input 0 changes, and output 0 keeps its default Clmp.
    QCOMPARE(shortFile.outputs[0], QStringLiteral("Clmp"));
}

QTEST_GUILESS_MAIN(TestIoNames)
#include "tst_ionames.moc"

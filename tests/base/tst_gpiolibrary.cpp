/*
 * Loads fake GPIO libraries built from fakegpio.cpp under different settings and checks that
 * gpioAvailable follows from each load and that setStatusLed reaches GPIO_Write only when the
 * library is usable. Each fake counts its own writes, and the test reads that count back through
 * QLibrary.
 */
#include "base/globals.h"
#include "base/gpiolibrary.h"

#include <QLibrary>
#include <QtTest>

// Each fake library is a separate file, so every row loads a fresh copy with its own counter.
class TestGpioLibrary : public QObject
{
    Q_OBJECT

private slots:
    void lampsAreDrivenOnlyWhenTheLibraryIsUsable_data();
    void lampsAreDrivenOnlyWhenTheLibraryIsUsable();
};

void TestGpioLibrary::lampsAreDrivenOnlyWhenTheLibraryIsUsable_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("writes");

    // Four lamps are set below, so a usable library sees four writes, while a failed init or a
    // missing GPIO_Read must leave the counter at 0.
    QTest::newRow("init succeeds") << QStringLiteral(FAKE_GPIO_OK) << true << 4;
    QTest::newRow("init answers 0xFFFF") << QStringLiteral(FAKE_GPIO_INIT_FAILS) << false << 0;
    QTest::newRow("GPIO_Read missing") << QStringLiteral(FAKE_GPIO_NO_READ) << false << 0;
    QTest::newRow("library missing")
            << QStringLiteral("/nonexistent/libLDIO_DLL.so") << false << -1;
}

void TestGpioLibrary::lampsAreDrivenOnlyWhenTheLibraryIsUsable()
{
    QFETCH(QString, library);
    QFETCH(bool, available);
    QFETCH(int, writes);

    GpioLibrary::load(library);
    QCOMPARE(gpioAvailable, available);
    for (int led = 3; led >= 0; --led)
        setStatusLed(led, 1);

    if (writes < 0)
        return; // nothing loaded, so nothing to count
    using Count = int (*)();
    // The count is looked up by the same path, so it comes from the fake loaded for this row.
    const auto count = reinterpret_cast<Count>(QLibrary::resolve(library, "fakeGpioWriteCount"));
    QVERIFY(count);
    QCOMPARE(count(), writes);
}

QTEST_GUILESS_MAIN(TestGpioLibrary)
#include "tst_gpiolibrary.moc"

/*
 * Loads the status-lamp GPIO library at run time, checks that its entries resolve and initialises
 * it, keeping only the write entry for setStatusLed. gpioAvailable and writeEntry together gate
 * every lamp write; load() clears writeEntry first, so a failed reload leaves setStatusLed doing
 * nothing.
 */
#include "base/gpiolibrary.h"

#include "base/globals.h"

#include <QLibrary>

namespace {

using GpioInit = unsigned short (*)(unsigned short);
using GpioWrite = unsigned short (*)(int, int);

constexpr unsigned short kInitAllPins = 0xFFFF;
constexpr unsigned short kInitFailed = 0xFFFF;

GpioWrite writeEntry = nullptr;

// Resolves an entry; a missing one disables the library.
QFunctionPointer resolve(QLibrary &library, const char *name)
{
    const QFunctionPointer entry = library.resolve(name);
    if (!entry) {
        qInfo("%s 函数解析失败", name);
        gpioAvailable = false;
    }
    return entry;
}

} // namespace

void GpioLibrary::load(const QString &fileName)
{
    writeEntry = nullptr;
    // Kept loaded for the life of the process: the write entry points into it.
    static QLibrary library;
    library.setFileName(fileName);
    if (!library.load()) {
        qInfo("%s 加载失败:%s", qUtf8Printable(fileName), qUtf8Printable(library.errorString()));
        gpioAvailable = false;
        return;
    }
    gpioAvailable = true;
    // GPIO_Ver and GPIO_Read are only checked for presence; a missing one stops the load with
    // gpioAvailable false and writeEntry null.
    if (!resolve(library, "GPIO_Ver"))
        return;
    const auto init = reinterpret_cast<GpioInit>(resolve(library, "GPIO_Init"));
    if (!init)
        return;
    if (init(kInitAllPins) == kInitFailed) {
        gpioAvailable = false;
        return;
    }
    qInfo("初始化成功");
    if (!resolve(library, "GPIO_Read"))
        return;
    writeEntry = reinterpret_cast<GpioWrite>(resolve(library, "GPIO_Write"));
}

void setStatusLed(int led, int state)
{
    if (!gpioAvailable || !writeEntry)
        return;
    // A return other than 1 counts as failure and is only logged, not retried.
    if (writeEntry(led, state) != 1)
        qInfo("LED 写入失败");
}

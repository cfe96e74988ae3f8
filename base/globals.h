#pragma once

#include <QMutex>
#include <QStringList>

// Process-wide state shared by every subsystem. Written on the GUI thread only;
// the IO thread touches nothing here but the shared IO words under ioStateMutex().

// Current operator language: 0 Simplified Chinese, 1 English, 2 Traditional Chinese, 3 Japanese.
extern int languageIndex;
// Cameras in use, and whether they are simulated because no real camera was found.
extern int cameraCount;
extern bool simulationMode;
// Detections per camera in use (2 standard, 4 two-colour and turntable, custom process count).
extern int detectionCount;
// True while the GPIO library of the status lamps is loaded and usable.
extern bool gpioAvailable;
// The panel backlight was switched off by the screen-off timer; the next touch only wakes it.
extern bool screenOff;

constexpr int kLanguageCount = 4;

// Returns the index unchanged when it names a language, else Simplified Chinese.
int sanitizedLanguageIndex(int index);

// Guards the output and input words shared by the GUI thread and the IO thread.
QMutex &ioStateMutex();
// Guards the alarm-image hand-over area shared by the cycle and the image writer.
QMutex &imageQueueMutex();

// Palette names of the thermal views; the index is the palette number.
const QStringList &thermalPaletteNames();

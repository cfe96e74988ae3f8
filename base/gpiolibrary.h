#pragma once

#include <QString>

// The panel's status lamps hang on a closed GPIO library loaded at run time. The monitor runs
// without it: any failure only clears gpioAvailable and is logged, never shown.
namespace GpioLibrary {

// Loads the library and resolves its entries; sets gpioAvailable accordingly.
void load(const QString &fileName);

} // namespace GpioLibrary

// Switches status lamp led (0..3) on (1) or off (0) when the library is available.
void setStatusLed(int led, int state);

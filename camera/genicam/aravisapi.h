#pragma once

// Aravis's C API for the files that call it. GLib names a struct member "signals", which Qt
// defines as a keyword, so the keyword is lifted around the library's headers.
#undef signals
#include <arv.h>
#define signals Q_SIGNALS

// The window may use everything below it.
#include "ui/view.h"

#include "base/clock.h"
#include "cycle/cameracore.h"
#include "monitor/monitor.h"
#include "remote/modbusmap.h"
#include "ui/toolkit/box.h"

#include <QtWidgets/QLabel>

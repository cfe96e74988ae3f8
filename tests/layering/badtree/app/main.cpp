// The program may use everything.
#include "base/clock.h"
#include "monitor/monitor.h"
#include "ui/toolkit/box.h"
#include "ui/view.h"

#include <QApplication>

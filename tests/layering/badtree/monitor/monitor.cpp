// Relative includes are judged by where they lead; names beside the file are not checked.
#include "../base/clock.h"
#include "../ui/view.h"
#include "moc_monitor.cpp"

#include <QtWidgets>

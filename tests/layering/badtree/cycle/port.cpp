// A headless class that asks the operator with a widget, and knows the window.
#include "cycle/port.h"

#include "ui/window.h"

#include <QMessageBox>
#include <QTimer>

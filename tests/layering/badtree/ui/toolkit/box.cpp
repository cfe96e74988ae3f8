// The toolkit may use widgets and base, but not the records.
#include "ui/toolkit/box.h"

#include "base/clock.h"
#include "records/operationrecord.h"

#include <QDialog>

// Production code may not reach into the tests.
#include "remote/server.h"

#include "tests/support/recordingcommands.h"

// A base header that reaches up into the parameters.
#include "params/systemparameters.h"

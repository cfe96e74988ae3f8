// The alignment counts as detect: detect, params and base are fine, the cycle is not.
#include "detect/alignment/warp.h"

#include "base/clock.h"
#include "cycle/cameracore.h"
#include "detect/templateset.h"
#include "params/systemparameters.h"

#include <opencv2/core.hpp>

// The one include that runs upwards.
#include "low/fine.h"
#include "high/higher.h"

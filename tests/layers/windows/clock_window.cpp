// A window that makes its own clock.
#include "os/system/system_clock.h"

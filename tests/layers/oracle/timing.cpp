// A rule that takes a real implementation instead of being handed the interface.
#include "os/clock.h"
#include "os/system/system_clock.h"

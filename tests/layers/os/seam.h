// An interface that leans on an implementation.
#include "os/system/system_clock.h"

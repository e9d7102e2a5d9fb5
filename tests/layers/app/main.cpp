// The start-up chooses the implementations.
#include "app/window.h"
#include "os/system/system_clock.h"

// Another app file may not.
#include "os/system/system_clock.h"

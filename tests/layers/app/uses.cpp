// Pointing down is allowed.
#include "app/window.h"
#include "ui/kit.h"

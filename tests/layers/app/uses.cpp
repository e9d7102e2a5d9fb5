// Pointing down is allowed.
#include "ui/kit.h"
#include "app/window.h"

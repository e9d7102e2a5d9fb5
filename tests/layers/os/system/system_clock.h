#pragma once
// An implementation builds on its interface.
#include "os/clock.h"

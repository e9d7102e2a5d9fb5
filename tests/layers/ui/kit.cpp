// An include that points up, in the angle form the include path also allows.
#include <app/window.h>

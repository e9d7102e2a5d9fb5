#include "process_exit.h"

#include <cstdio>
#include <unistd.h>

namespace kojiban {

void ImmediateProcessExit::end(int status) {
    std::fflush(nullptr);
    // Skips the event loop, destructors and atexit handlers on purpose: nothing may run after
    // the user has left. Settings are written synchronously, so nothing is lost.
    ::_exit(status);
}

} // namespace kojiban

/*
 * Flushes every stdio output stream first, because _exit itself would drop their unwritten
 * buffers.
 */
#include "end_at_once.h"

#include <cstdio>
#include <unistd.h>

namespace kojiban {

void endAtOnce(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace kojiban

#include "immediate_process_exit.h"

#include "end_at_once.h"

namespace kojiban {

void ImmediateProcessExit::end(int status) {
    // Nothing may run after the user has left. Settings are written synchronously, so nothing
    // is lost.
    endAtOnce(status);
}

} // namespace kojiban

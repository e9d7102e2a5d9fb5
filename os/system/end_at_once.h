#pragma once

namespace kojiban {

// Ends the process at once with `status` after flushing what stdio still holds: no event loop,
// no destructors, no atexit handlers. Every way out that must not run the program's own
// teardown (a half-made QApplication, a lost display, the user's leaving) goes through here.
[[noreturn]] void endAtOnce(int status);

} // namespace kojiban

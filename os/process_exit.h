#pragma once

namespace kojiban {

// Ends the process at once: no event after it is processed and no window is shown again.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void end(int status) = 0;
};

} // namespace kojiban

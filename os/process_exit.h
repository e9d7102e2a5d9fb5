#pragma once

namespace kojiban {

// Ends the process at once: no event after it is processed and no window is shown again.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void end(int status) = 0;
};

class ImmediateProcessExit final : public ProcessExit {
public:
    [[noreturn]] void end(int status) override;
};

} // namespace kojiban

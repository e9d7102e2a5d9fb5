/*
 * Declares the ProcessExit whose end never returns, passing the status straight to endAtOnce.
 */
#pragma once

#include "os/process_exit.h"

namespace kojiban {

class ImmediateProcessExit final : public ProcessExit {
public:
    [[noreturn]] void end(int status) override;
};

} // namespace kojiban

#pragma once

namespace kojiban {

// Tells screen readers what the program's own kinds of control are and how to press them.
// Call once, before the first window is made; later calls do nothing.
void installAccessibility();

} // namespace kojiban

#pragma once

#include <QtGlobal>

namespace kojiban {

// One size of the program icon, as a decoded opaque PNG is held and as the window system takes
// it: `side` x `side` pixels of 32-bit 0xffRRGGBB, row after row.
struct IconSize {
    int side;
    const quint32 *pixels;
};

// Every size from 16 to 256 pixels, smallest first; made at build time from assets/icon/*.png.
extern const IconSize iconSizes[];
extern const int iconSizeCount;

} // namespace kojiban

#pragma once

#include <QRect>
#include <QSize>

namespace kojiban {

// Window layouts are drawn up in twips, 15 to the pixel at 96 dots per inch.
constexpr int pixels(int twips) {
    return (twips * 2 + 15) / 30; // rounded to the nearest pixel
}

struct Twips {
    int left;
    int top;
    int width;
    int height;

    constexpr QRect toPixels() const {
        return {pixels(left), pixels(top), pixels(width), pixels(height)};
    }
};

constexpr QSize pixelSize(int widthTwips, int heightTwips) {
    return {pixels(widthTwips), pixels(heightTwips)};
}

} // namespace kojiban

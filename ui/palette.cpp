#include "palette.h"

#include "placement.h"

#include <QWidget>

namespace kojiban {

const QPalette &designPalette() {
    // Written out: Qt's own light palette takes the desktop theme's colours where it gives any.
    // Qt derives some of these from the others and keeps them at 16 bits a channel; so are they
    // here, so that the shades the style computes from them come out the same.
    struct Entry {
        QPalette::ColorRole role;
        QRgba64 active, disabled, inactive;
    };
    constexpr auto c = [](QRgb argb) { return QRgba64::fromArgb32(argb); };
    constexpr auto grey = [](quint16 level) {
        return QRgba64::fromRgba64(level, level, level, 0xffff);
    };
    static constexpr Entry entries[] = {
        {QPalette::WindowText, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::Button, c(0xffefefef), c(0xffefefef), c(0xffefefef)},
        {QPalette::Light, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::Midlight, grey(0xcb04), grey(0xcb04), grey(0xcb04)},
        {QPalette::Dark, grey(0x9ff4), c(0xffbebebe), grey(0x9ff4)},
        {QPalette::Mid, grey(0xb890), grey(0xb890), grey(0xb890)},
        {QPalette::Text, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::BrightText, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::ButtonText, c(0xff000000), c(0xffbebebe), c(0xff000000)},
        {QPalette::Base, c(0xffffffff), c(0xffefefef), c(0xffffffff)},
        {QPalette::Window, c(0xffefefef), c(0xffefefef), c(0xffefefef)},
        {QPalette::Shadow, grey(0x767b), grey(0xb1b8), grey(0x767b)},
        {QPalette::Highlight, c(0xff308cc6), c(0xff919191), c(0xff308cc6)},
        {QPalette::HighlightedText, c(0xffffffff), c(0xffffffff), c(0xffffffff)},
        {QPalette::Link, c(0xff0000ff), c(0xff0000ff), c(0xff0000ff)},
        {QPalette::LinkVisited, c(0xffff00ff), c(0xffff00ff), c(0xffff00ff)},
        {QPalette::AlternateBase, c(0xfff7f7f7), c(0xfff7f7f7), c(0xfff7f7f7)},
        {QPalette::ToolTipBase, c(0xffffffdc), c(0xffffffdc), c(0xffffffdc)},
        {QPalette::ToolTipText, c(0xff000000), c(0xff000000), c(0xff000000)},
        {QPalette::PlaceholderText, c(0x80000000), c(0x80000000), c(0x80000000)},
    };
    static const QPalette palette = [] {
        // Every role of every group is set: a palette only overrides the roles it has been
        // given, and the desktop's would fill in the rest.
        QPalette fixed;
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            fixed.setBrush(static_cast<QPalette::ColorGroup>(group), QPalette::NoRole, QBrush());
        for (const Entry &entry : entries) {
            fixed.setColor(QPalette::Active, entry.role, QColor::fromRgba64(entry.active));
            fixed.setColor(QPalette::Disabled, entry.role, QColor::fromRgba64(entry.disabled));
            fixed.setColor(QPalette::Inactive, entry.role, QColor::fromRgba64(entry.inactive));
        }
        return fixed;
    }();
    return palette;
}

void makeClientArea(QWidget *area, QSize size, const QColor &ground) {
    area->setFixedSize(size);
    area->setPalette(designPalette());
    setBackground(area, ground);
}

} // namespace kojiban

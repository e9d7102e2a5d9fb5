#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kojiban {

// An ordered list of pictures handed out by their 1-based position. Pictures are decoded from the
// program's resources when first asked for, so a list costs nothing until it is used.
class ImageList {
public:
    // `pathOf(n)` names the resource of picture n.
    ImageList(int count, QString (*pathOf)(int));
    // Picture n at its own pixel size (sharper on a high-density screen); null outside 1..count.
    QPixmap ListImages(int n) const;

private:
    int count_;
    QString (*pathOf_)(int);
};

// The fifty stone pictures, picture n showing stone n.
const ImageList &stonePictures();
// The one-entry list holding the program icon.
const ImageList &iconPictures();
// The program icon in every size from 16 to 256 pixels, for title bars, task bars and switchers.
QIcon programIcon();

enum class HandCursor { Shaded, Plain };
QCursor handCursor(HandCursor variant);

} // namespace kojiban

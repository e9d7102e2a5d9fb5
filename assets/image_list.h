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
    QPixmap picture(int n) const;

private:
    int count_;
    QString (*pathOf_)(int);
};

// The fifty stone pictures, picture n showing stone n.
ImageList stonePictures();
// The one-entry list holding the program icon.
ImageList iconPictures();

enum class HandCursor { Shaded, Plain };

// The pictures that every window uses: made once by the owner of the windows, handed to each
// window it builds, and dropped with them. Needs the QGuiApplication.
class SharedPictures {
public:
    SharedPictures();
    // The program icon in every size from 16 to 256 pixels, for title bars, task bars and
    // switchers.
    const QIcon &programIcon() const { return programIcon_; }
    const QCursor &hand(HandCursor variant) const;
    // Stone n's picture, decoded when asked for; null outside 1..50.
    QPixmap stonePicture(int n) const { return stones_.picture(n); }

private:
    ImageList stones_ = stonePictures();
    QIcon programIcon_;
    QCursor shadedHand_;
    QCursor plainHand_;
};

} // namespace kojiban

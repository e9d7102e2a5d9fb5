#include "image_list.h"

#include "icon_pixels.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

namespace kojiban {

ImageList::ImageList(int count, QString (*pathOf)(int))
    : count_(count)
    , pathOf_(pathOf) {}

QPixmap ImageList::picture(int n) const {
    if (n < 1 || n > count_)
        return {};
    const QString path = pathOf_(n);
    // Decoded here rather than through a throw-away QIcon: every such icon puts its pixmap into
    // QPixmapCache under a key of its own, so each window opened would add another copy (up to the
    // cache's 10 MiB), and Qt 6.4 never forgets the keys of evicted entries.
    QString chosen = path;
    qreal ratio = 1.0;
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
        const QString sharper =
            QString(path).insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
        if (QFile::exists(sharper)) {
            chosen = sharper;
            ratio = 2.0;
        }
    }
    // Told the format by the name and not to guess it: guessing, Qt loads every image plug-in
    // installed to ask whether it reads a PNG, before its own PNG reader does.
    QImageReader reader(chosen, chosen.mid(chosen.lastIndexOf(QLatin1Char('.')) + 1).toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

ImageList stonePictures() {
    return ImageList(50, [](int n) {
        return QStringLiteral(":/stones/stone-%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
    });
}

ImageList iconPictures() {
    return ImageList(1, [](int) { return QStringLiteral(":/icon/kojiban-32.png"); });
}

namespace {

// Every size from 16 to 256 pixels, so that title bars, task bars and task switchers each find
// theirs instead of enlarging the 32-pixel picture. One icon for all the windows: a new icon per
// window would be converted afresh by the window system plug-in each time. The pixels are ready
// as a decoded PNG would hold them: nothing is decoded or copied here.
QIcon iconInAllSizes() {
    QIcon sizes;
    for (int i = 0; i < iconSizeCount; ++i) {
        const IconSize &size = iconSizes[i];
        const QImage pixels(reinterpret_cast<const uchar *>(size.pixels), size.side, size.side,
                            QImage::Format_RGB32);
        sizes.addPixmap(QPixmap::fromImage(pixels, Qt::NoFormatConversion));
        // On a high-density screen the sharper picture of a size joins it, as QIcon::addFile
        // would add it: the window system is offered the same pictures either way.
        if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
            const QString sharper = QStringLiteral(":/icon/kojiban-%1@2x.png").arg(size.side);
            if (QFile::exists(sharper))
                sizes.addFile(sharper, QSize(size.side, size.side));
        }
    }
    return sizes;
}

} // namespace

// Decoded once, for every link of every window. The hot spot of each hand is its fingertip.
SharedPictures::SharedPictures()
    : programIcon_(iconInAllSizes())
    , shadedHand_(
          ImageList(1, [](int) { return QStringLiteral(":/cursors/hand-shaded.png"); }).picture(1),
          15, 9)
    , plainHand_(
          ImageList(1, [](int) { return QStringLiteral(":/cursors/hand-plain.png"); }).picture(1),
          15, 10) {}

const QCursor &SharedPictures::hand(HandCursor variant) const {
    return variant == HandCursor::Shaded ? shadedHand_ : plainHand_;
}

} // namespace kojiban

#include "image_list.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

namespace kojiban {

ImageList::ImageList(int count, QString (*pathOf)(int))
    : count_(count)
    , pathOf_(pathOf) {}

QPixmap ImageList::ListImages(int n) const {
    if (n < 1 || n > count_)
        return {};
    const QString path = pathOf_(n);
    // Decoded here rather than through a throw-away QIcon: every such icon puts its pixmap into
    // QPixmapCache under a key of its own, so each window opened added another copy (up to the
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
    QImage image = QImageReader(chosen).read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

const ImageList &stonePictures() {
    static const ImageList list(50, [](int n) {
        return QStringLiteral(":/stones/stone-%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
    });
    return list;
}

const ImageList &iconPictures() {
    static const ImageList list(1, [](int) { return QStringLiteral(":/icon/kojiban-32.png"); });
    return list;
}

QIcon programIcon() {
    // Every size from 16 to 256 pixels, so that title bars, task bars and task switchers each
    // find theirs instead of enlarging the 32-pixel picture. Made once for the whole run: a new
    // icon per window was converted afresh by the window system plug-in each time.
    static const QIcon icon = [] {
        QIcon sizes;
        for (const int size : {16, 32, 48, 64, 128, 256})
            sizes.addFile(QStringLiteral(":/icon/kojiban-%1.png").arg(size), QSize(size, size));
        return sizes;
    }();
    return icon;
}

QCursor handCursor(HandCursor variant) {
    // Decoded once; every link of every window shares them. The hot spot is the fingertip.
    static const QCursor shaded(
        ImageList(1, [](int) { return QStringLiteral(":/cursors/hand-shaded.png"); }).ListImages(1),
        15, 9);
    static const QCursor plain(
        ImageList(1, [](int) { return QStringLiteral(":/cursors/hand-plain.png"); }).ListImages(1),
        15, 10);
    return variant == HandCursor::Shaded ? shaded : plain;
}

} // namespace kojiban

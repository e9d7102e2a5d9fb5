// Draws Kojiban's fixed pictures into an assets folder:
//   stones/stone-NN.jpg (+ @2x)  the fifty stone pictures, stone n at position n
//   icon/kojiban-32.png          the program icon at its design size, red 占 on black
//                                (icon/kojiban.svg traces it; the other sizes are rendered from
//                                the SVG by make-pictures.sh)
//   cursors/hand-*.png (+ @2x)   the pointing-hand cursor, shaded and plain
//
// Hot spots of the cursors (the fingertip, columns 15-16 of the hand's top row):
//   hand-shaded.png (15, 9)    hand-plain.png (15, 10)
//
// Usage: make-pictures <assets folder>. Needs the Noto CJK fonts.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

struct Stone {
    int number;
    const char *kanji;
    int width;
    int height;
};

// The picture boxes size themselves from these pixel sizes, so they must stay exact.
constexpr Stone kStones[] = {
    {1, "俳優", 218, 80},    {2, "謝罪", 216, 80},      {3, "運動家", 218, 80},
    {4, "悪影響", 218, 80},  {5, "漫画", 216, 80},      {6, "寿", 214, 80},
    {7, "従兄弟", 216, 80},  {8, "危険", 218, 80},      {9, "鹿", 218, 80},
    {10, "恥辱", 216, 80},   {11, "不名誉", 218, 80},   {12, "夢想家", 214, 80},
    {13, "地球", 218, 80},   {14, "優秀", 218, 80},     {15, "爆発", 216, 80},
    {16, "空想", 216, 80},   {17, "多産", 216, 80},     {18, "戦士", 218, 80},
    {19, "容赦", 218, 80},   {20, "神の恩寵", 250, 66}, {21, "悲嘆", 216, 80},
    {22, "狩人", 216, 80},   {23, "革新", 216, 80},     {24, "木星", 214, 80},
    {25, "拳法", 220, 80},   {26, "統率力", 220, 80},   {27, "一匹狼", 216, 80},
    {28, "結婚", 220, 80},   {29, "火星", 216, 80},     {30, "水星", 216, 80},
    {31, "謙遜", 218, 80},   {32, "海王星", 218, 80},   {33, "高貴", 214, 80},
    {34, "看護婦", 216, 80}, {35, "鬼", 216, 80},       {36, "機会", 214, 80},
    {37, "海賊", 218, 80},   {38, "冥王星", 220, 80},   {39, "清浄", 220, 80},
    {40, "革命", 214, 80},   {41, "模範", 216, 80},     {42, "土星", 214, 80},
    {43, "自制", 214, 80},   {44, "剣客", 218, 80},     {45, "変身", 214, 80},
    {46, "宝", 216, 80},     {47, "天王星", 216, 80},   {48, "金星", 216, 80},
    {49, "生命力", 214, 80}, {50, "価値", 220, 80},
};

constexpr int kStoneDpi = 300;
constexpr int kJpegQuality = 90;
const QRgb kFrameColour = qRgb(0x30, 0x30, 0x30);
const QRgb kIconRed = qRgb(0xe0, 0x10, 0x10);

// The hand, one character a pixel, fingertip at columns 15-16 of the first row:
//   '.' transparent  'K' outline  'W' white  'S' silver shade  'G' grey shade
//   'C' crease: grey when shaded, black when plain
constexpr const char *kHand[] = {
    "...............KK...............", //
    "..............KWWK..............", //
    ".............KWWWSK.............", //
    ".............KWWWSK.............", //
    ".............KWWWSK.............", //
    ".............KWWWSK.............", //
    ".............KWWWSKKKK..........", //
    ".............KWWWSKWWSKKKK......", //
    ".............KWWWSKWWSKWWSKKK...", //
    "..........KKKKWWWSKWWSKWWSKWSK..", //
    ".........KWWWKWWWSKWWSKWWSKWSK..", //
    "........KWWWWKWWWSKWWSCWWSCWSK..", //
    "........KWWWSCWWWSCWWWWWWWWWSK..", //
    "........KWWWWCWWWWWWWWWWWWWWSK..", //
    ".........KWWWCWWWWWWWWWWWWWWSK..", //
    "..........KWWWWWWWWWWWWWWWWWSK..", //
    "...........KWWWWWWWWWWWWWWWSK...", //
    "............KWSSSSSSSSSSSSSK....", //
    "............KKKKKKKKKKKKKKKK....", //
    "............KSSSSSSSSSSSGGGK....", //
    "............KSSSSSSSSSSSGGGK....", //
    "............KKKKKKKKKKKKKKKK....", //
};
constexpr int kCursorSize = 32;
constexpr int kShadedTop = 9;
constexpr int kPlainTop = 10;

QString gOutDir;

[[noreturn]] void fail(const QString &message) {
    QTextStream(stderr) << "make-pictures: " << message << Qt::endl;
    std::exit(1);
}

// Refuses to draw with a fallback font: a missing glyph would silently become a box.
QFont cjkFont(const QString &family, QFont::Weight weight, const QString &mustCover) {
    QFont font(family);
    font.setPixelSize(200);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::NoFontMerging);
    if (QFontInfo(font).family() != family)
        fail(QStringLiteral("font \"%1\" not found (install fonts-noto-cjk)").arg(family));
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QChar ch : mustCover) {
        if (!raw.supportsCharacter(ch))
            fail(QStringLiteral("font \"%1\" lacks %2").arg(family, QString(ch)));
    }
    return font;
}

// The text's outline, scaled without distortion to fill as much of `box` as it can, centred.
QPainterPath fittedText(const QFont &font, const QString &text, const QRectF &box) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const qreal k = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(k, k);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

QImage drawStone(const Stone &stone, const QFont &font, int scale) {
    const int w = stone.width * scale;
    const int h = stone.height * scale;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);

    // A one-pixel frame two pixels in, so it stays clear of the picture box's own border.
    const int inset = 2 * scale;
    const int line = scale;
    const QRect frame(inset, inset, w - 2 * inset, h - 2 * inset);
    p.fillRect(frame.left(), frame.top(), frame.width(), line, kFrameColour);
    p.fillRect(frame.left(), frame.bottom() - line + 1, frame.width(), line, kFrameColour);
    p.fillRect(frame.left(), frame.top(), line, frame.height(), kFrameColour);
    p.fillRect(frame.right() - line + 1, frame.top(), line, frame.height(), kFrameColour);

    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(0, 0, w - 36.0 * scale, h * 0.70);
    box.moveCenter(QPointF(w / 2.0, h / 2.0));
    p.fillPath(fittedText(font, QString::fromUtf8(stone.kanji), box), Qt::black);
    return image;
}

quint16 be16(const QByteArray &data, qsizetype at) {
    return quint16(quint8(data[at]) << 8 | quint8(data[at + 1]));
}

// libjpeg may record the density in dots per centimetre, or not at all; readers of the pictures
// expect dots per inch.
void setJfifDpi(QByteArray &data, int dpi) {
    if (data.size() < 18 || be16(data, 0) != 0xffd8 || be16(data, 2) != 0xffe0 ||
        data.mid(6, 5) != QByteArray("JFIF\0", 5))
        fail(QStringLiteral("JPEG writer left out the JFIF header"));
    data[13] = 1;
    data[14] = char(dpi >> 8);
    data[15] = char(dpi & 0xff);
    data[16] = char(dpi >> 8);
    data[17] = char(dpi & 0xff);
}

// Old decoders cannot read progressive or 12-bit JPEGs.
void checkBaseline(const QByteArray &data) {
    bool baseline = false;
    qsizetype at = 2;
    while (at + 4 <= data.size() && quint8(data[at]) == 0xff) {
        const quint8 marker = quint8(data[at + 1]);
        const quint16 length = be16(data, at + 2);
        if (marker == 0xda)
            break;
        if (marker == 0xc0) {
            if (quint8(data[at + 4]) != 8 || quint8(data[at + 9]) != 3)
                fail(QStringLiteral("JPEG is not 3 x 8 bits"));
            baseline = true;
        } else if (marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                   marker != 0xcc) {
            fail(QStringLiteral("JPEG is not baseline (SOF 0x%1)").arg(marker, 0, 16));
        }
        at += 2 + length;
    }
    if (!baseline)
        fail(QStringLiteral("JPEG has no baseline frame"));
}

void save(const QString &relativePath, const QByteArray &data) {
    QFile file(gOutDir + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

QByteArray encode(QImage image, const char *format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        fail(
            QStringLiteral("%1 writer: %2").arg(QString::fromLatin1(format), writer.errorString()));
    return buffer.data();
}

void saveJpeg(const QString &relativePath, QImage image, int dpi) {
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray data = encode(image, "jpeg", kJpegQuality);
    setJfifDpi(data, dpi);
    checkBaseline(data);
    save(relativePath, data);
}

// 占 built from rectangles snapped to whole pixels, so it stays crisp at 16 px where a scaled font
// outline turns to mush. Kept against a 256-entry ramp from black to red: no palette entry is
// transparent.
QImage drawIcon(int size) {
    const int margin = qRound(size * 0.09);
    const int inner = size - 2 * margin;
    const int stroke = std::max(2, qRound(size / 9.0));
    const auto at = [&](double fraction) { return margin + qRound(fraction * inner); };

    const int stemLeft = at(0.40);
    const int boxTop = at(0.47);
    const QRect strokes[] = {
        {stemLeft, margin, stroke, boxTop - margin},                         // 卜: stem
        {stemLeft + stroke, at(0.22), at(0.90) - stemLeft - stroke, stroke}, // 卜: arm
        {at(0.08), boxTop, at(0.92) - at(0.08), stroke},                     // 口: top
        {at(0.08), at(1.0) - stroke, at(0.92) - at(0.08), stroke},           // 口: bottom
        {at(0.08), boxTop, stroke, at(1.0) - boxTop},                        // 口: left
        {at(0.92) - stroke, boxTop, stroke, at(1.0) - boxTop},               // 口: right
    };

    QList<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.append(
            qRgb(qRed(kIconRed) * i / 255, qGreen(kIconRed) * i / 255, qBlue(kIconRed) * i / 255));
    QImage icon(size, size, QImage::Format_Indexed8);
    icon.setColorTable(ramp);
    icon.fill(0);
    for (const QRect &rect : strokes) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                icon.setPixel(x, y, 255);
        }
    }
    return icon;
}

// Pixel art, so the @2x versions double each pixel rather than redraw.
QImage drawCursor(bool shaded, int top, int scale) {
    const QList<QRgb> table = {qRgba(0, 0, 0, 0), qRgb(0, 0, 0), qRgb(0xff, 0xff, 0xff),
                               qRgb(0xc0, 0xc0, 0xc0), qRgb(0x80, 0x80, 0x80)};
    const auto index = [shaded](char ch) -> uint {
        switch (ch) {
        case 'K':
            return 1;
        case 'W':
            return 2;
        case 'S':
            return shaded ? 3 : 2;
        case 'G':
            return shaded ? 4 : 2;
        case 'C':
            return shaded ? 4 : 1;
        default:
            return 0;
        }
    };
    QImage image(kCursorSize * scale, kCursorSize * scale, QImage::Format_Indexed8);
    image.setColorTable(shaded ? table : table.mid(0, 3));
    image.fill(0);
    int row = top;
    for (const char *line : kHand) {
        for (int col = 0; col < kCursorSize; ++col) {
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel(col * scale + dx, row * scale + dy, index(line[col]));
            }
        }
        ++row;
    }
    return image;
}

void checkHandArt() {
    for (const char *line : kHand) {
        if (qstrlen(line) != kCursorSize)
            fail(QStringLiteral("hand row \"%1\" is not %2 wide").arg(line).arg(kCursorSize));
    }
    if (QByteArray(kHand[0]).indexOf("KK") != 15 || kPlainTop + int(std::size(kHand)) > kCursorSize)
        fail(QStringLiteral("hand fingertip misplaced"));
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
        fail(QStringLiteral("usage: make-pictures <assets folder>"));
    gOutDir = QString::fromLocal8Bit(argv[1]);
    for (const char *sub : {"stones", "icon", "cursors"}) {
        if (!QDir(gOutDir).mkpath(QString::fromLatin1(sub)))
            fail(QStringLiteral("cannot create %1/%2").arg(gOutDir, sub));
    }

    QString allKanji;
    for (const Stone &stone : kStones)
        allKanji += QString::fromUtf8(stone.kanji);
    const QFont stoneFont = cjkFont(QStringLiteral("Noto Serif CJK JP"), QFont::Bold, allKanji);
    for (const Stone &stone : kStones) {
        const QString name =
            QStringLiteral("stones/stone-%1").arg(stone.number, 2, 10, QLatin1Char('0'));
        saveJpeg(name + QStringLiteral(".jpg"), drawStone(stone, stoneFont, 1), kStoneDpi);
        saveJpeg(name + QStringLiteral("@2x.jpg"), drawStone(stone, stoneFont, 2), 2 * kStoneDpi);
    }

    save(QStringLiteral("icon/kojiban-32.png"), encode(drawIcon(32), "png"));

    checkHandArt();
    for (const int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        save(QStringLiteral("cursors/hand-shaded") + suffix,
             encode(drawCursor(true, kShadedTop, scale), "png"));
        save(QStringLiteral("cursors/hand-plain") + suffix,
             encode(drawCursor(false, kPlainTop, scale), "png"));
    }
    return 0;
}

// The pictures as the program gets them, through the resource system. The picture boxes take
// their size from the pictures, and the cursors' hot spots are fixed in code, so pixel sizes and
// the fingertip row are contracts, not looks.

#include "assets/icon_pixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

namespace {

// Reads two bytes at `at` as one big-endian number, as JPEG and PNG store their fields; the caller
// must keep `at + 1` inside `data`.
int be16(const QByteArray &data, qsizetype at) {
    return quint8(data[at]) << 8 | quint8(data[at + 1]);
}

// Returns the whole resource, or an empty array when it cannot be opened, so callers treat empty
// as missing.
QByteArray resource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Fields taken from the markers before the scan data; defaults stay when a marker is absent, so a
// missing JFIF segment leaves `units` at -1 and fails the density check.
struct JpegHeader {
    bool jfifFirst = false; // APP0 "JFIF" right after SOI
    int units = -1;
    int xDensity = 0;
    int yDensity = 0;
    QList<int> frameMarkers; // every SOFn seen
    int precision = 0;
    int components = 0;
    int width = 0;
    int height = 0;
};

// Walks the marker segments from just after SOI. Each segment is a 0xFF byte, a type byte and a
// two-byte length that counts itself but not the marker. The walk stops at start of scan, at end
// of image, or at the first byte that is not 0xFF.
JpegHeader readJpegHeader(const QByteArray &data) {
    JpegHeader header;
    if (data.size() < 4 || be16(data, 0) != 0xffd8)
        return header;
    qsizetype at = 2;
    while (at + 4 <= data.size() && quint8(data[at]) == 0xff) {
        const int marker = quint8(data[at + 1]);
        if (marker == 0xda || marker == 0xd9)
            break;
        const int length = be16(data, at + 2);
        // The body starts after the length field, hence the offset of 4 and the length less 2; a
        // JFIF APP0 with length 16 gives a 14-byte body.
        const QByteArray body = data.mid(at + 4, length - 2);
        // Only an APP0 at offset 2, right after SOI, counts as JFIF first; body[7] is the density
        // unit and bytes 8 to 11 hold the two densities.
        if (marker == 0xe0 && at == 2 && body.size() >= 12 &&
            body.startsWith(QByteArray("JFIF\0", 5))) {
            header.jfifFirst = true;
            header.units = quint8(body[7]);
            header.xDensity = be16(body, 8);
            header.yDensity = be16(body, 10);
        } else if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                   marker != 0xcc && body.size() >= 6) {
            header.frameMarkers.append(marker);
            header.precision = quint8(body[0]);
            header.height = be16(body, 1);
            header.width = be16(body, 3);
            header.components = quint8(body[5]);
        }
        // Skips the marker bytes plus the length; a length running past the end leaves `at + 4`
        // beyond the size and ends the loop.
        at += 2 + length;
    }
    return header;
}

struct PngHeader {
    int bitDepth = 0;
    int colourType = -1; // 3 = palette
    bool hasTransparencyChunk = false;
};

// Checks the eight-byte signature and room for IHDR, the first chunk, whose bit depth and colour
// type sit at fixed offsets 24 and 25.
PngHeader readPngHeader(const QByteArray &data) {
    PngHeader header;
    if (!data.startsWith("\x89PNG\r\n\x1a\n") || data.size() < 33)
        return header;
    header.bitDepth = quint8(data[24]);
    header.colourType = quint8(data[25]);
    qsizetype at = 8;
    while (at + 8 <= data.size()) {
        // Each chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte
        // CRC, so the next one starts 12 + length bytes on. The length is put together from two
        // 16-bit halves.
        const qint64 length = qint64(be16(data, at)) << 16 | be16(data, at + 2);
        if (data.mid(at + 4, 4) == "tRNS")
            header.hasTransparencyChunk = true;
        at += 12 + length;
    }
    return header;
}

// Collects the distinct colours. Every fully transparent pixel counts as 0 whatever its RGB, so
// transparency adds exactly one entry.
QSet<QRgb> coloursOf(const QImage &image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(qAlpha(pixel) == 0 ? 0u : pixel);
        }
    }
    return colours;
}

bool isOpaque(const QImage &image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 255;
}

// Returns the first row holding any pixel with non-zero alpha, or -1 for a fully transparent
// image; for cursors, whose alpha is only 0 or 255, that is the first opaque row.
int firstOpaqueRow(const QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return y;
        }
    }
    return -1;
}

QString stonePath(int number, const char *suffix) {
    return QStringLiteral(":/stones/stone-%1%2.jpg")
        .arg(number, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void stonePicture_data();
    void stonePicture();
    void stonesAreExactlyFiftyPairs();
    void icon_data();
    void icon();
    void iconPixelsAreItsPictures();
    void cursor_data();
    void cursor();
    void cursorVariantsShareOneShape();
};

void TestAssets::stonePicture_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // Each row is number, width and height at scale 1. Every stone is 80 high except stone 20,
    // which is 250 by 66.
    const int sizes[][3] = {
        {1, 218, 80},  {2, 216, 80},  {3, 218, 80},  {4, 218, 80},  {5, 216, 80},  {6, 214, 80},
        {7, 216, 80},  {8, 218, 80},  {9, 218, 80},  {10, 216, 80}, {11, 218, 80}, {12, 214, 80},
        {13, 218, 80}, {14, 218, 80}, {15, 216, 80}, {16, 216, 80}, {17, 216, 80}, {18, 218, 80},
        {19, 218, 80}, {20, 250, 66}, {21, 216, 80}, {22, 216, 80}, {23, 216, 80}, {24, 214, 80},
        {25, 220, 80}, {26, 220, 80}, {27, 216, 80}, {28, 220, 80}, {29, 216, 80}, {30, 216, 80},
        {31, 218, 80}, {32, 218, 80}, {33, 214, 80}, {34, 216, 80}, {35, 216, 80}, {36, 214, 80},
        {37, 218, 80}, {38, 220, 80}, {39, 220, 80}, {40, 214, 80}, {41, 216, 80}, {42, 214, 80},
        {43, 214, 80}, {44, 218, 80}, {45, 214, 80}, {46, 216, 80}, {47, 216, 80}, {48, 216, 80},
        {49, 214, 80}, {50, 220, 80},
    };
    for (const auto &[number, width, height] : sizes)
        QTest::addRow("stone %d", number) << number << width << height;
}

void TestAssets::stonePicture() {
    QFETCH(int, number);
    QFETCH(int, width);
    QFETCH(int, height);

    // Each stone also comes as a @2x file with twice the pixels at twice the density, e.g. stone
    // 20 at 500 by 132 and 600 dpi.
    for (const int scale : {1, 2}) {
        const QString path = stonePath(number, scale == 1 ? "" : "@2x");
        const QByteArray data = resource(path);
        QVERIFY2(!data.isEmpty(), qPrintable(path));

        const JpegHeader header = readJpegHeader(data);
        QVERIFY2(header.jfifFirst, qPrintable(path));
        QCOMPARE(header.units, 1); // dots per inch
        QCOMPARE(header.xDensity, 300 * scale);
        QCOMPARE(header.yDensity, 300 * scale);
        QCOMPARE(header.frameMarkers, QList<int>{0xc0}); // baseline only, not progressive
        QCOMPARE(header.precision, 8);
        QCOMPARE(header.components, 3);
        QCOMPARE(header.width, width * scale);
        QCOMPARE(header.height, height * scale);

        // Black ink on a white ground inside a dark frame.
        const QImage image = QImage::fromData(data, "JPEG");
        QCOMPARE(image.size(), QSize(width * scale, height * scale));
        // A light corner outside the frame, then the dark frame two logical pixels in from the
        // left at mid-height and from the top at mid-width.
        QVERIFY(qGray(image.pixel(0, 0)) > 230);
        QVERIFY(qGray(image.pixel(2 * scale, image.height() / 2)) < 100);
        QVERIFY(qGray(image.pixel(image.width() / 2, 2 * scale)) < 100);
        int ink = 0;
        int ground = 0;
        // Counts only inside a margin of 6 logical pixels, so the frame is not taken for ink;
        // near-black pixels are ink, near-white ones ground.
        for (int y = 6 * scale; y < image.height() - 6 * scale; ++y) {
            for (int x = 6 * scale; x < image.width() - 6 * scale; ++x) {
                const int grey = qGray(image.pixel(x, y));
                ink += grey < 64;
                ground += grey > 230;
            }
        }
        QVERIFY2(ink > 0 && ground > ink, qPrintable(path));
    }
}

void TestAssets::stonesAreExactlyFiftyPairs() {
    QStringList expected;
    for (int number = 1; number <= 50; ++number) {
        // mid(9) drops the ":/stones/" prefix because entryList gives bare file names. Both lists
        // are sorted, so order does not matter, and any extra or missing file fails the compare.
        expected << stonePath(number, "").mid(9) << stonePath(number, "@2x").mid(9);
    }
    expected.sort();
    QStringList present = QDir(QStringLiteral(":/stones")).entryList(QDir::Files);
    present.sort();
    QCOMPARE(present, expected);
}

void TestAssets::icon_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("palette256");

    // Only the 32-pixel icon must be a 256-colour palette PNG. The 32@2x variant is 64 pixels
    // square.
    QTest::newRow("32") << QStringLiteral(":/icon/kojiban-32.png") << 32 << true;
    for (const int size : {16, 48, 64, 128, 256}) {
        QTest::addRow("%d", size) << QStringLiteral(":/icon/kojiban-%1.png").arg(size) << size
                                  << false;
    }
    QTest::newRow("32@2x") << QStringLiteral(":/icon/kojiban-32@2x.png") << 64 << false;
}

void TestAssets::icon() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, palette256);

    const QByteArray data = resource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));
    const QImage image = QImage::fromData(data, "PNG");
    QCOMPARE(image.size(), QSize(size, size));

    // Colour type 3 is a palette image, and a palette without a tRNS chunk carries no
    // transparency; the decoded image must also stay Format_Indexed8.
    if (palette256) {
        const PngHeader header = readPngHeader(data);
        QCOMPARE(header.colourType, 3);
        QCOMPARE(header.bitDepth, 8);
        QVERIFY(!header.hasTransparencyChunk);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
    }

    // Red glyph on a black square, with no see-through pixel anywhere.
    int red = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY2(qAlpha(pixel) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            red += qRed(pixel) > 160 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
        }
    }
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(size - 1, size - 1), qRgb(0, 0, 0));
    // Red pixels must exceed a tenth of the area, e.g. more than 25 of 256 for the 16-pixel icon.
    QVERIFY(red > size * size / 10);
}

// The windows' icon comes from pixels made at build time from the PNG files, not from the files:
// every size, in order, the same pixel for pixel as its file decoded.
void TestAssets::iconPixelsAreItsPictures() {
    const int sides[] = {16, 32, 48, 64, 128, 256};
    // The table must list exactly these six sides in this order; the 32@2x file has no entry in
    // it.
    QCOMPARE(kojiban::iconSizeCount, int(std::size(sides)));
    for (int i = 0; i < kojiban::iconSizeCount; ++i) {
        const kojiban::IconSize &size = kojiban::iconSizes[i];
        QCOMPARE(size.side, sides[i]);
        // Reads the build-time array as 32-bit RGB, side by side, so it must hold side × side
        // entries. The decoded file is brought to the same format so QImage equality compares
        // pixel values.
        const QImage pixels(reinterpret_cast<const uchar *>(size.pixels), size.side, size.side,
                            QImage::Format_RGB32);
        const QImage decoded =
            QImage::fromData(resource(QStringLiteral(":/icon/kojiban-%1.png").arg(size.side)),
                             "PNG")
                .convertToFormat(QImage::Format_RGB32);
        QVERIFY2(pixels == decoded, qPrintable(QString::number(size.side)));
    }
}

void TestAssets::cursor_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("shaded");
    QTest::addColumn<int>("tipRow");

    QTest::newRow("shaded") << QStringLiteral(":/cursors/hand-shaded.png") << 1 << true << 9;
    QTest::newRow("shaded@2x") << QStringLiteral(":/cursors/hand-shaded@2x.png") << 2 << true << 9;
    QTest::newRow("plain") << QStringLiteral(":/cursors/hand-plain.png") << 1 << false << 10;
    QTest::newRow("plain@2x") << QStringLiteral(":/cursors/hand-plain@2x.png") << 2 << false << 10;
}

void TestAssets::cursor() {
    QFETCH(QString, path);
    QFETCH(int, scale);
    QFETCH(bool, shaded);
    QFETCH(int, tipRow);

    const QByteArray data = resource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));
    const QImage image = QImage::fromData(data, "PNG");
    // Every cursor is 32 logical pixels square and a palette PNG.
    QCOMPARE(image.size(), QSize(32 * scale, 32 * scale));
    QCOMPARE(readPngHeader(data).colourType, 3);

    // Cursors are either see-through or not: no half-transparent edge.
    const QSet<QRgb> colours = coloursOf(image);
    // The collapsed see-through colour 0 must be present.
    QVERIFY(colours.contains(0u));
    for (const QRgb colour : colours)
        QVERIFY(qAlpha(colour) == 0 || qAlpha(colour) == 255);

    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QVERIFY(colours.contains(black) && colours.contains(white));
    if (shaded) {
        // The shaded hand stays within 16 colours, the transparent one included.
        QVERIFY(colours.size() <= 16);
        QVERIFY2(colours.size() > 3, "the shaded hand needs shades besides black and white");
    } else {
        QCOMPARE(colours, (QSet<QRgb>{0u, black, white}));
    }

    // The hot spot is set in code to the fingertip: columns 15-16 of the first opaque row.
    QCOMPARE(firstOpaqueRow(image), tipRow * scale);
    for (int x = 15 * scale; x < 17 * scale; ++x) {
        for (int y = tipRow * scale; y < (tipRow + 1) * scale; ++y)
            QVERIFY2(isOpaque(image, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // The see-through pixels on both sides keep the fingertip exactly two logical columns wide.
    QVERIFY(!isOpaque(image, 14 * scale, tipRow * scale));
    QVERIFY(!isOpaque(image, 17 * scale, tipRow * scale));
}

void TestAssets::cursorVariantsShareOneShape() {
    for (const char *suffix : {"", "@2x"}) {
        const QImage shaded(QStringLiteral(":/cursors/hand-shaded%1.png").arg(suffix));
        const QImage plain(QStringLiteral(":/cursors/hand-plain%1.png").arg(suffix));
        QVERIFY(!shaded.isNull() && !plain.isNull());
        // step is one logical pixel, 1 or 2. The plain hand must be the shaded one moved down by
        // that step, matching tip rows 9 and 10. Only opacity is compared, over every row that has
        // a partner.
        const int step = shaded.height() / 32;
        for (int y = 0; y + step < shaded.height(); ++y) {
            for (int x = 0; x < shaded.width(); ++x) {
                QVERIFY2(isOpaque(shaded, x, y) == isOpaque(plain, x, y + step),
                         qPrintable(QStringLiteral("%1 %2,%3").arg(suffix).arg(x).arg(y)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestAssets)
#include "test_assets.moc"

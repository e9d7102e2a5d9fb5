// Writes the program icon's sizes as C++ arrays of ready pixels (32-bit 0xffRRGGBB, as a decoded
// opaque PNG is held and as the X window system takes a window icon): the program hands them to its
// windows without decoding a PNG at start-up. Run at build time on the committed PNGs, which stay
// the one source.
//
//   icon_pixels OUTPUT.cpp NAME.png...   (each NAME.png square; its arrays in the order given)

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_pixels OUTPUT.cpp PICTURE.png...\n");
        return 2;
    }
    QByteArray out = "// Made at build time by assets/icon_pixels.cpp from the icon's PNG files.\n"
                     "#include \"assets/icon_pixels.h\"\n\nnamespace kojiban {\nnamespace {\n\n";
    QByteArray table = "const IconSize iconSizes[] = {\n";
    for (int i = 2; i < argc; ++i) {
        // Opaque, as the icon is drawn: a picture with see-through pixels would be held
        // premultiplied, and scaled and handed on otherwise.
        const QImage picture(QString::fromLocal8Bit(argv[i]));
        if (picture.isNull() || picture.width() != picture.height() || picture.hasAlphaChannel()) {
            std::fprintf(stderr, "icon_pixels: %s is no opaque square picture\n", argv[i]);
            return 1;
        }
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        const QByteArray name = "size" + QByteArray::number(image.width());
        out += "const quint32 " + name + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out += (x % 8 == 0 ? "\n    0x" : " 0x") +
                       QByteArray::number(line[x], 16).rightJustified(8, '0') + ',';
        }
        out += "\n};\n\n";
        table += "    {" + QByteArray::number(image.width()) + ", " + name + "},\n";
    }
    out += "} // namespace\n\n" + table +
           "};\nconst int iconSizeCount = " + QByteArray::number(argc - 2) +
           ";\n\n} // namespace kojiban\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Writes the icons' pictures as a C++ source of ready pixels (icon_pixels.h): each PNG, named
// <icon>_<size>.png, decoded once here as Qt decodes it and stored as ARGB32 values. An icon's
// pictures are kept smallest first.
// Usage: keelsight_make_icon_pixels <output.cpp> <png>...
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// One decoded PNG with the size read from its file name; main stores the image already converted
// to ARGB32, so each scan line holds size 32-bit QRgb values.
struct Picture {
    int size = 0;
    QImage image;
};

// "keelsight_48.png" -> "keelsight", 48.
bool ParseName(const QString& path, std::string& icon, int& size)
{
    // completeBaseName drops only the last suffix, so "keelsight_48.png" gives "keelsight_48", and
    // the split falls at the last underscore.
    const QString base = QFileInfo(path).completeBaseName();
    const qsizetype cut = base.lastIndexOf(u'_');
    // cut of -1 (no underscore) or 0 (a leading underscore) is refused, which leaves icon
    // non-empty so icon[0] below can be read.
    if (cut <= 0 || QFileInfo(path).suffix() != QStringLiteral("png"))
        return false;
    bool ok = false;
    // toInt leaves ok false for an empty or non-numeric part, as in "keelsight_.png" or
    // "keelsight_4x.png".
    size = base.mid(cut + 1).toInt(&ok);
    icon = base.left(cut).toStdString();
    // The name must start with a lowercase letter and hold only lowercase letters and digits,
    // because ListName upper-cases that first letter to build a C++ identifier.
    return ok && size > 0 && icon[0] >= 'a' && icon[0] <= 'z' && std::all_of(icon.begin(), icon.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

// "keelsight" -> "kKeelsight", the name of the icon's list of pictures.
std::string ListName(const std::string& icon)
{
    std::string name = "k" + icon;
    // Subtracting 'a' and adding 'A' upper-cases the first icon letter, e.g. "keelsight" becomes
    // "kKeelsight"; this works only because ParseName admits icons starting with 'a' to 'z'.
    name[1] = static_cast<char>(name[1] - 'a' + 'A');
    return name;
}

// "keelsight", 48 -> "kKeelsight48", the name of one picture's pixels.
std::string ArrayName(const std::string& icon, int size)
{
    return ListName(icon) + std::to_string(size);
}

}  // namespace

int main(int argc, char** argv)
{
    // At least the output path and one PNG are needed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output.cpp> <png>...\n", argv[0]);
        return 2;
    }
    // std::map keeps icons ordered by name, so the arrays and the PicturesOf branches come out in
    // the same order whatever the order of the arguments.
    std::map<std::string, std::vector<Picture>> icons;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::string icon;
        int size = 0;
        if (!ParseName(path, icon, size)) {
            std::fprintf(stderr, "%s: %s is not named <icon>_<size>.png\n", argv[0], argv[i]);
            return 1;
        }
        const QImage image(path);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s could not be read as a PNG\n", argv[0], argv[i]);
            return 1;
        }
        // The generated Picture records the size from the name and its array holds size * size
        // values, so the image must really be that square.
        if (image.size() != QSize(size, size)) {
            std::fprintf(stderr, "%s: %s is %d x %d pixels, not %d x %d\n", argv[0], argv[i], image.width(),
                         image.height(), size, size);
            return 1;
        }
        // ARGB32 gives each pixel as one 0xAARRGGBB value with alpha not premultiplied, the form
        // icon_pixels.h promises.
        icons[icon].push_back({size, image.convertToFormat(QImage::Format_ARGB32)});
    }

    // Binary mode writes '\n' unchanged, so the generated source is byte-identical on every
    // platform.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Made by keelsight_make_icon_pixels from the icons' PNGs at build time: not to be edited.\n"
           "#include \"resources/icons/icon_pixels.h\"\n\n"
           "namespace icon_pixels {\n\nnamespace {\n";
    char value[16];
    for (auto& [icon, pictures] : icons) {
        // Sorted by size so each icon's list runs smallest first, as PicturesOf promises.
        std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.size < b.size; });
        for (const Picture& picture : pictures) {
            out << "\nconstexpr std::uint32_t " << ArrayName(icon, picture.size) << "[] = {";
            for (int y = 0; y < picture.size; ++y) {
                // Pixels are read one scan line at a time through constScanLine, not by treating
                // the image's bits as one contiguous block.
                const auto* row = reinterpret_cast<const QRgb*>(picture.image.constScanLine(y));
                for (int x = 0; x < picture.size; ++x) {
                    // "0x%08X," needs 11 characters plus the terminator, which fits in value[16];
                    // an opaque red pixel prints as 0xFFFF0000.
                    std::snprintf(value, sizeof value, "0x%08X,", static_cast<unsigned>(row[x]));
                    // A new output line starts before every eighth value, so the arrays print
                    // eight pixels per line.
                    out << (x % 8 == 0 ? "\n    " : " ") << value;
                }
            }
            out << "\n};\n";
        }
        // Each icon's list pairs every size with the array written above it, in the sorted order.
        out << "\nconstexpr Picture " << ListName(icon) << "[] = {";
        for (const Picture& picture : pictures)
            out << "\n    {" << picture.size << ", " << ArrayName(icon, picture.size) << "},";
        out << "\n};\n";
    }
    // PicturesOf compares the name with each icon in turn and falls through to an empty span for
    // any other name.
    out << "\n}  // namespace\n\nstd::span<const Picture> PicturesOf(std::string_view name)\n{\n";
    for (const auto& [icon, pictures] : icons)
        out << "    if (name == \"" << icon << "\")\n        return " << ListName(icon)
            << ";\n";
    out << "    return {};\n}\n\n}  // namespace icon_pixels\n";
    // close flushes the stream, and the check after it then catches both a failed open and a
    // failed write.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

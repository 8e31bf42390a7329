// Draws Kelvara's pictures: the application icon (a Windows .ico and PNGs for the
// desktop theme) and the About box picture. Keeping the drawing code in the repository
// instead of binary art means a picture is changed by editing code.
//
// Runs without a QGuiApplication, so no text: shapes, paths and gradients only.
// Everything is drawn the same way each run, so the output bytes are reproducible.
#include <QColor>
#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Little-endian file writing

class ByteWriter {
public:
    // Keeps only the low byte; U16 and U32 build on it low part first, so U32(0x12345678) writes
    // 78 56 34 12.
    void U8(unsigned value) { bytes_.push_back(static_cast<std::uint8_t>(value & 0xFFu)); }
    void U16(unsigned value) {
        U8(value);
        U8(value >> 8);
    }
    void U32(std::uint32_t value) {
        U16(value & 0xFFFFu);
        U16(value >> 16);
    }
    void Bytes(const std::vector<std::uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // A failure to open, a write on a stream that failed, and a failed close all set the fail bit,
    // so the single check after close covers all three.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// Header size and offset fields are 32 bits wide; the files written here stay far below that
// limit.
std::uint32_t U32(std::size_t value) { return static_cast<std::uint32_t>(value); }

// Bitmap rows are padded to whole 32-bit words.
std::size_t RowBytes(int width, int bitsPerPixel) {
    // Worked values: 16 px at 4 bits gives (64 + 31) / 32 × 4 = 8 bytes; 16 px at 1 bit gives 4
    // bytes; 48 px at 24 bits gives 144 bytes.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::size_t kInfoHeaderSize = 40;

void InfoHeader(ByteWriter& out, int width, int height, int bitsPerPixel, std::size_t imageBytes,
                unsigned coloursUsed) {
    // The fields written here add up to 40 bytes, which is the size this first field states.
    out.U32(U32(kInfoHeaderSize));
    out.U32(static_cast<std::uint32_t>(width));
    out.U32(static_cast<std::uint32_t>(height));  // positive: rows are stored bottom-up
    out.U16(1);                                   // planes
    out.U16(static_cast<unsigned>(bitsPerPixel));
    out.U32(kBiRgb);
    out.U32(U32(imageBytes));
    out.U32(2835);  // 72 dots per inch, in dots per metre
    out.U32(2835);
    out.U32(coloursUsed);
    out.U32(0);  // all colours important
}

// ---------------------------------------------------------------------------------------
// Palettes for the 16- and 256-colour icon images

struct Rgb {
    int r, g, b;
};

std::vector<Rgb> SixteenColours() {
    // The order matters, because a 4-bit pixel stores its index into this list. Index 0 is black,
    // and masked pixels are left at 0.
    return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
            {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
}

// A 6x6x6 colour cube and 40 extra greys; black first, so index 0 serves the masked pixels.
std::vector<Rgb> TwoHundredFiftySixColours() {
    std::vector<Rgb> palette;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // Channel levels 0, 51, … 255 give 216 colours; the 40 greys below complete the
                // 256.
                palette.push_back({r * 51, g * 51, b * 51});
            }
        }
    }
    for (int i = 1; i <= 40; ++i) {
        // Greys spaced at roughly 255/41: i = 1 gives 6 and i = 40 gives 249, so none is pure
        // black or white.
        const int v = (i * 255 + 20) / 41;
        palette.push_back({v, v, v});
    }
    return palette;
}

// Nearest colour without dithering, so small icons stay crisp. Green weighs most, as the
// eye is most sensitive to it; ties go to the lower index so the result is stable.
unsigned NearestIndex(const std::vector<Rgb>& palette, QRgb pixel) {
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    unsigned best = 0;
    // The -1 sentinel makes the first entry always win at first. The strict < afterwards keeps the
    // lower index on a tie.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = r - palette[i].r;
        const long dg = g - palette[i].g;
        const long db = b - palette[i].b;
        // Example: pixel (200,200,200) against the 192 grey gives 3·64 + 4·64 + 2·64 = 576.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<unsigned>(i);
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// .ico writing

// An icon image has no alpha below 32 bits per pixel, so the AND mask carries transparency.
bool Opaque(QRgb pixel) { return qAlpha(pixel) >= 128; }

// One icon image: the header (height doubled for the mask), the palette, the colour bitmap
// and the 1-bit AND mask, both bottom-up. Masked pixels are black in the colour bitmap so
// that the AND/XOR pair leaves the screen untouched there.
std::vector<std::uint8_t> EncodeIconImage(const QImage& image, int bitsPerPixel) {
    const int width = image.width();
    const int height = image.height();
    // The 24-bit image has no palette, so the header's colour count is 0 for it.
    const std::vector<Rgb> palette = bitsPerPixel == 4   ? SixteenColours()
                                     : bitsPerPixel == 8 ? TwoHundredFiftySixColours()
                                                         : std::vector<Rgb>{};
    const std::size_t colourRow = RowBytes(width, bitsPerPixel);
    const std::size_t maskRow = RowBytes(width, 1);

    ByteWriter out;
    // Example: 32×32 at 4 bits has colour rows of 16 bytes and mask rows of 4 bytes, so 20 × 32 =
    // 640 image bytes.
    InfoHeader(out, width, 2 * height, bitsPerPixel, (colourRow + maskRow) * static_cast<std::size_t>(height),
               static_cast<unsigned>(palette.size()));
    for (const Rgb& colour : palette) {
        // Palette entries are stored as blue, green, red and a zero byte.
        out.U8(static_cast<unsigned>(colour.b));
        out.U8(static_cast<unsigned>(colour.g));
        out.U8(static_cast<unsigned>(colour.r));
        out.U8(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(colourRow, 0);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A skipped pixel stays 0, which is black in 24 bits and palette index 0 (black)
            // otherwise.
            if (!Opaque(pixel)) {
                continue;
            }
            const auto column = static_cast<std::size_t>(x);
            if (bitsPerPixel == 24) {
                row[3 * column] = static_cast<std::uint8_t>(qBlue(pixel));
                row[3 * column + 1] = static_cast<std::uint8_t>(qGreen(pixel));
                row[3 * column + 2] = static_cast<std::uint8_t>(qRed(pixel));
            } else if (bitsPerPixel == 8) {
                row[column] = static_cast<std::uint8_t>(NearestIndex(palette, pixel));
            } else {
                const unsigned index = NearestIndex(palette, pixel);
                // Two pixels per byte, the even column in the high nibble. For example, column 5
                // with index 9 ORs 0x09 into row[2].
                row[column / 2] |= static_cast<std::uint8_t>(column % 2 == 0 ? index << 4 : index);
            }
        }
        out.Bytes(row);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRow, 0);
        for (int x = 0; x < width; ++x) {
            if (!Opaque(image.pixel(x, y))) {
                const auto column = static_cast<std::size_t>(x);
                // A set bit marks a transparent pixel, with the leftmost pixel in the top bit. For
                // example, column 10 sets 0x20 in row[1].
                row[column / 8] |= static_cast<std::uint8_t>(0x80u >> (column % 8));
            }
        }
        out.Bytes(row);
    }
    return out.Data();
}

struct IconEntry {
    // Points into an image the caller keeps alive until EncodeIcon returns.
    const QImage* image;
    int bitsPerPixel;
};

std::vector<std::uint8_t> EncodeIcon(const std::vector<IconEntry>& entries) {
    constexpr std::size_t kDirectorySize = 6;
    constexpr std::size_t kEntrySize = 16;
    std::vector<std::vector<std::uint8_t>> images;
    for (const IconEntry& entry : entries) {
        // Every image is encoded first, because the directory entries need each one's size and
        // offset.
        images.push_back(EncodeIconImage(*entry.image, entry.bitsPerPixel));
    }

    ByteWriter out;
    out.U16(0);  // reserved
    out.U16(1);  // type: icon
    out.U16(static_cast<unsigned>(entries.size()));
    // The images begin after the 6-byte header and one 16-byte entry per image; with nine entries
    // the first offset is 150.
    std::size_t offset = kDirectorySize + kEntrySize * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QImage& image = *entries[i].image;
        const int bits = entries[i].bitsPerPixel;
        out.U8(static_cast<unsigned>(image.width()));   // 0 would mean 256
        out.U8(static_cast<unsigned>(image.height()));
        // The colour count byte: 16 for the 4-bit images.
        out.U8(bits == 4 ? 16 : 0);  // 0: 256 colours or more
        out.U8(0);
        out.U16(1);  // planes
        out.U16(static_cast<unsigned>(bits));
        out.U32(U32(images[i].size()));
        out.U32(U32(offset));
        offset += images[i].size();
    }
    for (const std::vector<std::uint8_t>& image : images) {
        out.Bytes(image);
    }
    return out.Data();
}

// ---------------------------------------------------------------------------------------
// .bmp writing: 24 bits per pixel, uncompressed, bottom-up

std::vector<std::uint8_t> EncodeBitmap(const QImage& image) {
    // Example: the 100×74 About picture has 300-byte rows, so 22 200 pixel bytes follow the
    // 54-byte headers, giving a file of 22 254 bytes.
    constexpr std::size_t kFileHeaderSize = 14;
    const int width = image.width();
    const int height = image.height();
    const std::size_t row = RowBytes(width, 24);
    const std::size_t pixelBytes = row * static_cast<std::size_t>(height);
    const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;

    ByteWriter out;
    // The file header: signature, total size, two reserved words, then the offset of the pixels.
    out.U8('B');
    out.U8('M');
    out.U32(U32(pixelOffset + pixelBytes));
    out.U16(0);
    out.U16(0);
    out.U32(U32(pixelOffset));
    InfoHeader(out, width, height, 24, pixelBytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> bytes(row, 0);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const auto at = 3 * static_cast<std::size_t>(x);
            bytes[at] = static_cast<std::uint8_t>(qBlue(pixel));
            bytes[at + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            bytes[at + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
        out.Bytes(bytes);
    }
    return out.Data();
}

// ---------------------------------------------------------------------------------------
// The application icon: a filmstrip with a magnifying glass over it.
//
// Each small size has its own layout in whole pixels, so the sprocket holes and frames
// fall on pixel edges instead of blurring; the large sizes share one detailed layout.

struct IconLayout {
    double units;  // design units across the canvas
    QRectF film;
    double filmRadius;
    double outline;  // dark edge around the film and the glass
    QSizeF hole;
    double holeRadius;
    double holeLeft;
    double holePitch;
    int holeCount;
    double holeTop;
    double holeBottom;
    QRectF picture;
    int frames;
    double frameGap;
    bool scenery;  // sun and hills; the smallest sizes show just sky over grass
    QPointF lens;
    double lensRadius;
    double rimWidth;
    QPointF handleEnd;
    double handleWidth;
    bool warmRim;  // too few pixels for a steel bevel: the rim takes the handle's colour
    bool magnify;  // show the film enlarged through the glass
};

IconLayout LayoutFor(int size) {
    // Layouts are chosen by size: up to 16, 32 and 48 each have their own, and 128 and 256 share
    // the 256-unit layout, scaled by RenderIcon.
    if (size <= 16) {
        return {.units = 16,
                .film = QRectF(0, 2, 14, 10),
                .filmRadius = 1,
                .outline = 1,
                .hole = QSizeF(1, 1),
                .holeRadius = 0,
                .holeLeft = 2,
                .holePitch = 3,
                .holeCount = 4,
                .holeTop = 3,
                .holeBottom = 10,
                .picture = QRectF(2, 5, 10, 4),
                .frames = 1,
                .frameGap = 0,
                .scenery = false,
                .lens = QPointF(9.5, 9.5),
                .lensRadius = 4.5,
                .rimWidth = 1,
                .handleEnd = QPointF(15, 15),
                .handleWidth = 2.4,
                .warmRim = true,
                .magnify = false};
    }
    if (size <= 32) {
        return {.units = 32,
                .film = QRectF(1, 4, 28, 20),
                .filmRadius = 2,
                .outline = 1,
                .hole = QSizeF(2, 2),
                .holeRadius = 0.5,
                .holeLeft = 4,
                .holePitch = 4,
                .holeCount = 6,
                .holeTop = 6,
                .holeBottom = 20,
                .picture = QRectF(3, 10, 23, 8),
                .frames = 2,
                .frameGap = 1,
                .scenery = false,
                .lens = QPointF(21, 20),
                .lensRadius = 8,
                .rimWidth = 2.5,
                .handleEnd = QPointF(30.5, 29.5),
                .handleWidth = 3.6,
                .warmRim = false,
                .magnify = false};
    }
    if (size <= 48) {
        return {.units = 48,
                .film = QRectF(2, 5, 41, 31),
                .filmRadius = 3,
                .outline = 1,
                .hole = QSizeF(3, 4),
                .holeRadius = 0.8,
                .holeLeft = 6,
                .holePitch = 5,
                .holeCount = 7,
                .holeTop = 8,
                .holeBottom = 29,
                .picture = QRectF(5, 15, 35, 11),
                .frames = 2,
                .frameGap = 1,
                .scenery = true,
                .lens = QPointF(30, 28),
                .lensRadius = 12,
                .rimWidth = 3,
                .handleEnd = QPointF(45.5, 43.5),
                .handleWidth = 5.5,
                .warmRim = false,
                .magnify = true};
    }
    return {.units = 256,
            .film = QRectF(12, 30, 210, 160),
            .filmRadius = 16,
            .outline = 4,
            .hole = QSizeF(18, 22),
            .holeRadius = 5,
            .holeLeft = 24,
            .holePitch = 28,
            .holeCount = 7,
            .holeTop = 42,
            .holeBottom = 156,
            .picture = QRectF(24, 76, 186, 68),
            .frames = 2,
            .frameGap = 6,
            .scenery = true,
            .lens = QPointF(160, 152),
            .lensRadius = 64,
            .rimWidth = 16,
            .handleEnd = QPointF(242, 234),
            .handleWidth = 30,
            .warmRim = false,
            .magnify = true};
}

// A near-black shared by the full-colour outline and the About picture's film strip edge.
const QColor kInk(0x14, 0x17, 0x1c);

// The icon's colours. The 16-colour images get a set of their own, picked from that
// palette: matched to it by nearest colour, the full-colour set turns the sky grey and
// the handle olive.
struct Inks {
    QColor outline;
    QColor filmTop, filmBottom, hole;
    QColor skyTop, skyBottom, sun, farHill, nearHill;
    QColor glass;
    bool enlarge;  // the glass may show the film enlarged; in 16 colours that is noise
    QColor steelLight, steel, steelDark;
    QColor gripLight, grip, gripDark;
};

const Inks kFullColour{
    .outline = kInk,
    .filmTop = QColor(0x4b, 0x52, 0x5d),
    .filmBottom = QColor(0x24, 0x28, 0x2f),
    .hole = QColor(0xf4, 0xf0, 0xe6),
    .skyTop = QColor(0x8e, 0xd6, 0xff),
    .skyBottom = QColor(0x2f, 0x86, 0xe0),
    .sun = QColor(0xff, 0xd3, 0x3b),
    .farHill = QColor(0x2b, 0x85, 0x45),
    .nearHill = QColor(0x5c, 0xbd, 0x48),
    .glass = QColor(0xb8, 0xe2, 0xff, 210),
    .enlarge = true,
    .steelLight = QColor(0xfa, 0xfb, 0xfc),
    .steel = QColor(0xbf, 0xc7, 0xd0),
    .steelDark = QColor(0x6e, 0x7a, 0x87),
    .gripLight = QColor(0xff, 0xa8, 0x5e),
    .grip = QColor(0xf0, 0x6a, 0x1e),
    .gripDark = QColor(0xa3, 0x3a, 0x0c),
};

const Inks kSixteenColour{
    .outline = QColor(0, 0, 0),
    .filmTop = QColor(0, 0, 0),
    .filmBottom = QColor(0, 0, 0),
    .hole = QColor(255, 255, 255),
    .skyTop = QColor(0, 255, 255),
    .skyBottom = QColor(0, 255, 255),
    .sun = QColor(255, 255, 0),
    .farHill = QColor(0, 128, 0),
    .nearHill = QColor(0, 255, 0),
    .glass = QColor(255, 255, 255),
    .enlarge = false,
    .steelLight = QColor(255, 255, 255),
    .steel = QColor(192, 192, 192),
    .steelDark = QColor(128, 128, 128),
    .gripLight = QColor(255, 0, 0),
    .grip = QColor(255, 0, 0),
    .gripDark = QColor(128, 0, 0),
};

void DrawScene(QPainter& painter, const QRectF& frame, bool scenery, const Inks& inks) {
    painter.save();
    // The clip keeps hills and grass inside this frame. It is undone by restore on both return
    // paths.
    painter.setClipRect(frame, Qt::IntersectClip);
    const double l = frame.left();
    const double t = frame.top();
    const double w = frame.width();
    const double h = frame.height();

    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, inks.skyTop);
    sky.setColorAt(1, inks.skyBottom);
    painter.fillRect(frame, sky);

    painter.setPen(Qt::NoPen);
    if (!scenery) {
        // Without scenery, grass fills from about 55% down. With the 16-px picture height 4,
        // round(2.2) = 2 puts the grass edge on a whole pixel. The rectangle's extra height is cut
        // off by the clip.
        painter.fillRect(QRectF(l, t + std::round(h * 0.55), w, h), inks.nearHill);
        painter.restore();
        return;
    }
    painter.setBrush(inks.sun);
    painter.drawEllipse(QPointF(l + w * 0.76, t + h * 0.3), h * 0.16, h * 0.16);

    QPainterPath far;
    far.moveTo(l, t + h);
    far.lineTo(l, t + h * 0.62);
    // Each hill path closes down to the frame's bottom edge, so filling it leaves no gap below the
    // curve.
    far.cubicTo(l + w * 0.18, t + h * 0.22, l + w * 0.36, t + h * 0.22, l + w * 0.62, t + h * 0.7);
    far.lineTo(l + w * 0.62, t + h);
    far.closeSubpath();
    painter.fillPath(far, inks.farHill);

    QPainterPath near;
    near.moveTo(l, t + h);
    near.lineTo(l, t + h * 0.86);
    near.cubicTo(l + w * 0.35, t + h * 0.6, l + w * 0.7, t + h * 0.5, l + w, t + h * 0.72);
    near.lineTo(l + w, t + h);
    near.closeSubpath();
    painter.fillPath(near, inks.nearHill);
    painter.restore();
}

void DrawFilm(QPainter& painter, const IconLayout& layout, const Inks& inks) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(inks.outline);
    // The outline is a full filled rectangle. The body drawn inset over it leaves a ring exactly
    // `outline` wide.
    painter.drawRoundedRect(layout.film, layout.filmRadius, layout.filmRadius);

    const QRectF body = layout.film.adjusted(layout.outline, layout.outline, -layout.outline, -layout.outline);
    QLinearGradient base(body.topLeft(), body.bottomLeft());
    base.setColorAt(0, inks.filmTop);
    base.setColorAt(1, inks.filmBottom);
    painter.setBrush(base);
    // Shrinking the inner radius by half the outline keeps the ring's width even around the
    // corners, clamped so it never goes negative.
    const double innerRadius = std::max(0.0, layout.filmRadius - layout.outline * 0.5);
    painter.drawRoundedRect(body, innerRadius, innerRadius);

    painter.setBrush(inks.hole);
    for (int i = 0; i < layout.holeCount; ++i) {
        // Holes sit in columns holePitch apart, with one row at holeTop and one at holeBottom. In
        // the 32-px layout the columns are at x = 4, 8, … 24.
        const double x = layout.holeLeft + layout.holePitch * i;
        for (const double y : {layout.holeTop, layout.holeBottom}) {
            const QRectF hole(QPointF(x, y), layout.hole);
            if (layout.holeRadius > 0) {
                painter.drawRoundedRect(hole, layout.holeRadius, layout.holeRadius);
            } else {
                painter.drawRect(hole);
            }
        }
    }

    // Frames share the picture's width, less the gaps between them. In the 32-px layout (23 − 1) /
    // 2 gives two frames 11 units wide, at x = 3 and x = 15.
    const double frameWidth =
        (layout.picture.width() - layout.frameGap * (layout.frames - 1)) / layout.frames;
    for (int i = 0; i < layout.frames; ++i) {
        const QRectF frame(layout.picture.left() + i * (frameWidth + layout.frameGap), layout.picture.top(),
                           frameWidth, layout.picture.height());
        DrawScene(painter, frame, layout.scenery, inks);
    }
}

void DrawMagnifier(QPainter& painter, const IconLayout& layout, const Inks& inks) {
    const QPointF centre = layout.lens;
    const double outer = layout.lensRadius;
    const double inner = outer - layout.rimWidth;
    // `along` is the unit vector down and right at 45°; `across` is at right angles to it,
    // spanning the handle's width for its gradient.
    const QPointF along(std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2);
    const QPointF across(-along.y(), along.x());

    // The handle starts under the rim, which is drawn over it.
    const QPointF start = centre + along * (outer - layout.rimWidth * 0.5);
    painter.setBrush(Qt::NoBrush);
    // The first, wider stroke pokes out by `outline` on each side as a dark edge around the
    // coloured grip drawn next.
    painter.setPen(QPen(inks.outline, layout.handleWidth + 2 * layout.outline, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(start, layout.handleEnd);
    QLinearGradient grip(start + across * (layout.handleWidth / 2), start - across * (layout.handleWidth / 2));
    grip.setColorAt(0, inks.gripLight);
    grip.setColorAt(0.45, inks.grip);
    grip.setColorAt(1, inks.gripDark);
    painter.setPen(QPen(QBrush(grip), layout.handleWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(start, layout.handleEnd);

    // Glass: pale and mostly opaque, so the icon has no hole where the film stops. It
    // reaches under the rim so that the rim's soft inner edge blends with glass, not film.
    const double underRim = (inner + outer) / 2;
    QPainterPath glass;
    glass.addEllipse(centre, underRim, underRim);
    painter.setPen(Qt::NoPen);
    painter.fillPath(glass, inks.glass);
    // The film is drawn again, scaled 1.6 times about the lens centre and clipped to the glass.
    // The translate, scale, translate order keeps the centre fixed.
    if (layout.magnify && inks.enlarge) {
        painter.save();
        painter.setClipPath(glass);
        painter.translate(centre);
        painter.scale(1.6, 1.6);
        painter.translate(-centre);
        DrawFilm(painter, layout, inks);
        painter.restore();
    }
    QRadialGradient sheen(centre - QPointF(inner, inner) * 0.45, inner * 1.3);
    sheen.setColorAt(0, QColor(255, 255, 255, 150));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 40));
    sheen.setColorAt(1, QColor(200, 235, 255, 60));
    painter.fillPath(glass, sheen);

    QPainterPath rim;
    // Two ellipses in one path fill only the ring between them, since the path's default fill rule
    // is odd-even.
    rim.addEllipse(centre, outer, outer);
    rim.addEllipse(centre, inner, inner);
    // With a warm rim, the ring takes the grip colour and no steel bevel is drawn.
    if (layout.warmRim) {
        painter.fillPath(rim, inks.grip);
        return;
    }
    painter.fillPath(rim, inks.outline);
    // The steel ring is inset from the dark ring by a bevel outside and half a bevel inside, so
    // dark edges stay visible on both sides.
    const double bevel = layout.outline * 0.75;
    QPainterPath metal;
    metal.addEllipse(centre, outer - bevel, outer - bevel);
    metal.addEllipse(centre, inner + bevel * 0.5, inner + bevel * 0.5);
    QLinearGradient steel(centre - QPointF(outer, outer), centre + QPointF(outer, outer));
    steel.setColorAt(0, inks.steelLight);
    steel.setColorAt(0.5, inks.steel);
    steel.setColorAt(1, inks.steelDark);
    painter.fillPath(metal, steel);
}

QImage RenderIcon(int size, const Inks& inks = kFullColour) {
    const IconLayout layout = LayoutFor(size);
    // Painting is done in premultiplied form. The result is converted to plain ARGB32, so the
    // colour channels the encoders read are not scaled by alpha.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Design units map to pixels by this factor. It is 1 for 16, 32 and 48, keeping their
    // coordinates on pixel edges, and 0.5 for 128.
    painter.scale(size / layout.units, size / layout.units);
    DrawFilm(painter, layout, inks);
    DrawMagnifier(painter, layout, inks);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------------------------------
// The About picture: a disc and two film reels on a blue ground.

void DrawFilmStrip(QPainter& painter, const QPainterPath& path, double width) {
    painter.setBrush(Qt::NoBrush);
    // Three strokes are laid over each other: a dark edge 1.2 wider, the brown base, then the
    // dashed amber frames. The dash lengths are multiples of the pen width.
    painter.setPen(QPen(kInk, width + 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(QColor(0x3a, 0x33, 0x2c), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(path);
    // Exposed frames down the middle, sprocket holes along both edges.
    QPen frames(QColor(0xc8, 0x8a, 0x3c), width * 0.46, Qt::CustomDashLine, Qt::FlatCap);
    frames.setDashPattern({1.6, 0.35});
    painter.setPen(frames);
    painter.drawPath(path);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xee, 0xea, 0xe0));
    const double step = width * 0.42;
    const double length = path.length();
    // Holes are spaced 0.42 widths along the path. With width 8 that is one every 3.36, each 1.6
    // by 1.12 at about 2.96 either side of the centre line.
    for (double s = step / 2; s < length; s += step) {
        // percentAtLength turns the distance along the path into the fraction that pointAtPercent
        // and angleAtPercent take.
        const double t = path.percentAtLength(s);
        painter.save();
        painter.translate(path.pointAtPercent(t));
        // angleAtPercent counts degrees counter-clockwise, while rotate turns clockwise in a
        // y-down image; hence the minus sign.
        painter.rotate(-path.angleAtPercent(t));
        for (const double side : {-1.0, 1.0}) {
            painter.drawRect(QRectF(-width * 0.1, side * width * 0.37 - width * 0.07, width * 0.2, width * 0.14));
        }
        painter.restore();
    }
}

void DrawReel(QPainter& painter, const QPointF& centre, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(centre + QPointF(1.2, 1.6), radius, radius);

    QRadialGradient metal(centre - QPointF(radius, radius) * 0.35, radius * 1.4);
    metal.setColorAt(0, QColor(0xf4, 0xf6, 0xf9));
    metal.setColorAt(1, QColor(0x8c, 0x97, 0xa3));
    painter.setPen(QPen(QColor(0x2c, 0x33, 0x3d), 0.8));
    painter.setBrush(metal);
    painter.drawEllipse(centre, radius, radius);

    // Windows in the flange show the wound film behind it.
    painter.setPen(QPen(QColor(0x4a, 0x52, 0x5c), 0.5));
    painter.setBrush(QColor(0x33, 0x2b, 0x25));
    for (int i = 0; i < 5; ++i) {
        // Five windows 72° apart, the first straight up at −90°, centred at 0.56 of the radius.
        const double angle = (-90.0 + 72.0 * i) * std::numbers::pi / 180.0;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.56;
        painter.drawEllipse(at, radius * 0.24, radius * 0.24);
    }
    painter.setBrush(QColor(0x5a, 0x63, 0x6e));
    painter.drawEllipse(centre, radius * 0.17, radius * 0.17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xdd, 0xe2, 0xe8));
    painter.drawEllipse(centre, radius * 0.07, radius * 0.07);
}

void DrawDisc(QPainter& painter, const QPointF& centre, double radius) {
    const double hole = radius * 0.13;
    const double hub = radius * 0.34;

    QPainterPath shadow;
    shadow.addEllipse(centre + QPointF(1.5, 2.0), radius, radius);
    painter.fillPath(shadow, QColor(0, 0, 0, 80));

    // The data side: silver, with the rainbow bands a disc throws back at the light.
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // The hub circle is cut out of the shiny ring by the odd-even fill, so the bands stop at the
    // hub.
    disc.addEllipse(centre, hub, hub);
    QConicalGradient shine(centre, 35);
    const QColor silver(0xc9, 0xd1, 0xda);
    // The same band sequence is set for each half turn, so the rainbow appears on two opposite
    // sides of the disc.
    for (const double half : {0.0, 0.5}) {
        shine.setColorAt(half + 0.00, silver);
        shine.setColorAt(half + 0.06, QColor(0xf1, 0xc4, 0xea));
        shine.setColorAt(half + 0.11, QColor(0xfb, 0xf6, 0xc0));
        shine.setColorAt(half + 0.16, QColor(0xbd, 0xf0, 0xd2));
        shine.setColorAt(half + 0.21, QColor(0xb3, 0xd8, 0xff));
        shine.setColorAt(half + 0.27, QColor(0xf6, 0xf8, 0xfb));
        shine.setColorAt(half + 0.36, QColor(0xa9, 0xb3, 0xbf));
        shine.setColorAt(half + 0.49, silver);
    }
    painter.fillPath(disc, shine);
    QRadialGradient gloss(centre - QPointF(radius, radius) * 0.4, radius * 1.2);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(disc, gloss);

    // The clear hub, and the centre hole the ground shows through.
    QPainterPath clear;
    clear.addEllipse(centre, hub, hub);
    // The hole is cut out of the pale hub fill, so the ground shows through there.
    clear.addEllipse(centre, hole, hole);
    painter.fillPath(clear, QColor(0xe4, 0xee, 0xf8, 120));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x5d, 0x6a, 0x78), 0.8));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(0x8d, 0x9b, 0xaa), 0.6));
    painter.drawEllipse(centre, hub, hub);
    painter.drawEllipse(centre, hub * 0.7, hub * 0.7);
    painter.setPen(QPen(QColor(0x3c, 0x47, 0x55), 0.7));
    painter.drawEllipse(centre, hole, hole);
}

void DrawSparkle(QPainter& painter, const QPointF& at, double size) {
    QPainterPath star;
    star.moveTo(at + QPointF(0, -size));
    // Each curve bends through the centre as its control point, which gives the four points
    // concave sides.
    star.quadTo(at, at + QPointF(size, 0));
    star.quadTo(at, at + QPointF(0, size));
    star.quadTo(at, at + QPointF(-size, 0));
    star.quadTo(at, at + QPointF(0, -size));
    painter.fillPath(star, QColor(255, 255, 255, 220));
}

QImage RenderAbout() {
    constexpr int kWidth = 100;
    constexpr int kHeight = 74;
    // A QImage starts uninitialised, so the ground gradient must cover every pixel before anything
    // else is drawn.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, kHeight);
    ground.setColorAt(0, QColor(0x0b, 0x2a, 0x68));
    ground.setColorAt(1, QColor(0x28, 0x6c, 0xd4));
    painter.fillRect(image.rect(), ground);
    QRadialGradient glow(QPointF(36, 38), 40);
    glow.setColorAt(0, QColor(0x7a, 0xb4, 0xff, 120));
    glow.setColorAt(1, QColor(0x7a, 0xb4, 0xff, 0));
    painter.fillRect(image.rect(), glow);

    QPainterPath strip;
    // The strip runs off the left edge at x = −4. It is drawn first, so the reels and then the
    // disc cover its ends and middle.
    strip.moveTo(76, 16);
    strip.cubicTo(96, 26, 99, 48, 82, 57);
    strip.cubicTo(66, 66, 34, 70, -4, 66);
    DrawFilmStrip(painter, strip, 8);
    DrawReel(painter, QPointF(77, 20), 15.5);
    DrawReel(painter, QPointF(84, 55), 12);
    DrawDisc(painter, QPointF(36, 36), 29);
    DrawSparkle(painter, QPointF(9, 9), 4.5);
    DrawSparkle(painter, QPointF(57, 7), 3.5);
    DrawSparkle(painter, QPointF(70, 39), 2.8);
    painter.end();
    return image;
}

bool SavePng(const QImage& image, const std::filesystem::path& path) {
    return image.save(QString::fromStdString(path.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kelvara_make_art OUTPUT_DIR\n", stderr);
        // 64 is the conventional exit status for a usage error.
        return 64;
    }
    const std::filesystem::path outDir(argv[1]);
    std::error_code error;
    // The error_code form reports failure instead of throwing; a folder that already exists is not
    // an error.
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "kelvara_make_art: cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }

    bool ok = true;
    // A failed write is recorded but does not stop the run, so every other output is still
    // attempted.
    auto fail = [&ok](const std::filesystem::path& path) {
        std::fprintf(stderr, "kelvara_make_art: cannot write %s\n", path.string().c_str());
        ok = false;
    };

    const QImage icon48 = RenderIcon(48);
    const QImage icon32 = RenderIcon(32);
    const QImage icon16 = RenderIcon(16);
    const QImage classic48 = RenderIcon(48, kSixteenColour);
    const QImage classic32 = RenderIcon(32, kSixteenColour);
    const QImage classic16 = RenderIcon(16, kSixteenColour);
    // The 4-bit images use the sixteen-colour inks. The 8- and 24-bit images share the full-colour
    // renders. The .ico holds only the 16, 32 and 48 sizes.
    const std::vector<IconEntry> entries = {
        {&classic48, 4}, {&classic32, 4}, {&classic16, 4}, {&icon48, 8},  {&icon32, 8},
        {&icon16, 8},    {&icon48, 24},   {&icon32, 24},   {&icon16, 24},
    };
    const std::filesystem::path ico = outDir / "kelvara.ico";
    if (!WriteFile(ico, EncodeIcon(entries))) {
        fail(ico);
    }

    // The PNGs add 128 and 256, both drawn from the shared 256-unit layout.
    for (const int size : {16, 32, 48, 128, 256}) {
        const std::filesystem::path png = outDir / ("kelvara-" + std::to_string(size) + ".png");
        if (!SavePng(RenderIcon(size), png)) {
            fail(png);
        }
    }

    const std::filesystem::path about = outDir / "about.bmp";
    if (!WriteFile(about, EncodeBitmap(RenderAbout()))) {
        fail(about);
    }
    return ok ? 0 : 1;
}

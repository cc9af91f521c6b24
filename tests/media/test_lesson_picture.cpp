// Pictures as they come into a lesson (a file, a paste, a drop, lekcja import): upright
// whatever way the camera held them, no larger than the box, big ones read, too big
// ones refused with the size, and CMYK shown and checked through the one decoder.
#include "Jpeg.h"
#include "LessonPicture.h"
#include "PictureOrientation.h"

#include "EncodedImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <vector>

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);

// 64 x 32, a colour in each quarter: top left red, top right green, bottom left blue,
// bottom right yellow. Quarters of whole 16 x 16 blocks keep JPEG's colours clean.
QImage quarters(int w = 64, int h = 32)
{
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, kRed);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kGreen);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kBlue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kYellow);
    return img;
}

using mediatest::encoded;

void put16(QByteArray &b, unsigned v, bool big)
{
    b += char(big ? v >> 8 : v & 0xFF);
    b += char(big ? v & 0xFF : v >> 8);
}

void put32(QByteArray &b, quint32 v, bool big)
{
    put16(b, big ? v >> 16 : v & 0xFFFF, big);
    put16(b, big ? v & 0xFFFF : v >> 16, big);
}

// A TIFF structure as cameras write into EXIF: a Make tag, then the orientation SHORT.
QByteArray exifTiff(unsigned orientation, bool bigEndian)
{
    QByteArray t(bigEndian ? "MM" : "II");
    put16(t, 42, bigEndian);
    put32(t, 8, bigEndian);
    put16(t, 2, bigEndian);
    put16(t, 0x010F, bigEndian);   // Make, ASCII, four bytes in the entry itself
    put16(t, 2, bigEndian);
    put32(t, 4, bigEndian);
    t += QByteArray("Cam\0", 4);
    put16(t, 0x0112, bigEndian);
    put16(t, 3, bigEndian);
    put32(t, 1, bigEndian);
    put16(t, orientation, bigEndian);
    put16(t, 0, bigEndian);
    put32(t, 0, bigEndian);   // no next directory
    return t;
}

QByteArray app1(const QByteArray &payload)
{
    QByteArray s("\xFF\xE1", 2);
    put16(s, unsigned(payload.size() + 2), true);
    return s + payload;
}

// The JPEG with an EXIF segment after its JFIF one, where cameras and phones put it.
QByteArray withExif(const QByteArray &jpeg, const QByteArray &segment)
{
    const int app0 = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    EXPECT_EQ(uchar(jpeg[3]), 0xE0);
    return jpeg.left(app0) + segment + jpeg.mid(app0);
}

QByteArray jpegWithOrientation(const QImage &img, unsigned orientation, bool bigEndian)
{
    return withExif(platform::encodeJpeg(img, 95), app1(QByteArray("Exif\0\0", 6) + exifTiff(orientation, bigEndian)));
}

quint32 crc32(const QByteArray &b)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : b) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG with an eXIf chunk right after its header chunk.
QByteArray pngWithExif(const QByteArray &png, const QByteArray &tiff)
{
    QByteArray chunk;
    put32(chunk, quint32(tiff.size()), true);
    const QByteArray body = QByteArray("eXIf") + tiff;
    chunk += body;
    put32(chunk, crc32(body), true);
    const int afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// A simple WebP made extended (VP8X) with an EXIF chunk after the picture.
QByteArray webpWithExif(const QByteArray &webp, QSize size, const QByteArray &tiff)
{
    EXPECT_EQ(webp.mid(12, 4), QByteArray("VP8 "));
    QByteArray vp8x("VP8X");
    put32(vp8x, 10, false);
    vp8x += char(0x08);   // EXIF present
    vp8x += QByteArray(3, '\0');
    for (const int side : {size.width() - 1, size.height() - 1}) {
        vp8x += char(side & 0xFF);
        vp8x += char((side >> 8) & 0xFF);
        vp8x += char(side >> 16);
    }
    QByteArray exif("EXIF");
    put32(exif, quint32(tiff.size()), false);
    exif += tiff;
    if (tiff.size() % 2)
        exif += '\0';
    const QByteArray body = QByteArray("WEBP") + vp8x + webp.mid(12) + exif;
    QByteArray out("RIFF");
    put32(out, quint32(body.size()), false);
    return out + body;
}

void expectCorners(const QImage &shown, const std::array<QColor, 4> &want)
{
    const int w = shown.width(), h = shown.height();
    const QPoint at[] = {{3, 3}, {w - 4, 3}, {3, h - 4}, {w - 4, h - 4}};
    const char *names[] = {"top left", "top right", "bottom left", "bottom right"};
    for (int c = 0; c < 4; ++c) {
        const QColor got = shown.pixelColor(at[c]);
        EXPECT_TRUE(std::abs(got.red() - want[c].red()) < 40 && std::abs(got.green() - want[c].green()) < 40 &&
                    std::abs(got.blue() - want[c].blue()) < 40)
            << names[c] << ": " << got.name().toStdString() << ", want " << want[c].name().toStdString();
    }
}

// Where each stored quarter shows, from EXIF's words for the orientations: which side
// of the picture the stored first row is on, and which the first column.
struct Orientation {
    unsigned value;
    const char *words;
    bool swapped;
    std::array<QColor, 4> shown;   // top left, top right, bottom left, bottom right
};
const Orientation kOrientations[] = {
    {1, "row 0 top, column 0 left", false, {kRed, kGreen, kBlue, kYellow}},
    {2, "row 0 top, column 0 right", false, {kGreen, kRed, kYellow, kBlue}},
    {3, "row 0 bottom, column 0 right", false, {kYellow, kBlue, kGreen, kRed}},
    {4, "row 0 bottom, column 0 left", false, {kBlue, kYellow, kRed, kGreen}},
    {5, "row 0 left, column 0 top", true, {kRed, kBlue, kGreen, kYellow}},
    {6, "row 0 right, column 0 top (phone held upright)", true, {kBlue, kRed, kYellow, kGreen}},
    {7, "row 0 right, column 0 bottom", true, {kYellow, kGreen, kBlue, kRed}},
    {8, "row 0 left, column 0 bottom", true, {kGreen, kYellow, kRed, kBlue}},
};

QByteArray cmykJpeg(int w, int h, int subsampling = TJSAMP_444)
{
    // Inks as Adobe's programs store them, inverted: cyan on the left, black below.
    std::vector<unsigned char> inks(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = &inks[(std::size_t(y) * w + x) * 4];
            p[0] = x < w / 2 ? 0 : 255;
            p[3] = y < h / 2 ? 255 : 60;
        }
    tjhandle c = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(c, inks.data(), w, w * 4, h, TJPF_CMYK, &out, &size, subsampling, 92, 0), 0);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(c);
    return bytes;
}

} // namespace

// A photo stands upright in the lesson whatever way the camera was held, in either byte
// order of the EXIF block; one that needs nothing keeps its own bytes.
TEST(PictureOrientation, EveryOrientationIsStoredUpright)
{
    const QImage stored = quarters();
    for (const Orientation &o : kOrientations) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(o.words) + (bigEndian ? ", Motorola order" : ", Intel order"));
            const QByteArray file = jpegWithOrientation(stored, o.value, bigEndian);
            EXPECT_EQ(media::exifOrientation(file), int(o.value));
            const media::LessonPicture pic = media::lessonPicture(file);
            EXPECT_EQ(pic.jpeg == file, o.value == 1);
            EXPECT_EQ(pic.converted, o.value != 1);
            EXPECT_EQ(pic.turned, o.value != 1);
            const QImage shown = platform::decodeJpeg(pic.jpeg);
            EXPECT_EQ(shown.size(), o.swapped ? QSize(32, 64) : QSize(64, 32));
            EXPECT_EQ(pic.size, shown.size());
            expectCorners(shown, o.shown);
            // Stored upright, the picture carries no orientation any more.
            EXPECT_EQ(media::exifOrientation(pic.jpeg), 1);
        }
    }
}

// Other kinds carry the orientation too: TIFF in its own tags (as Qt writes it), PNG in
// an eXIf chunk, WebP in an EXIF chunk; Qt's reader would leave them as stored.
TEST(PictureOrientation, TiffPngAndWebpAreTurnedToo)
{
    const QImage stored = quarters();
    QByteArray tiff;
    {
        QBuffer b(&tiff);
        b.open(QIODevice::WriteOnly);
        QImageWriter writer(&b, "tiff");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(stored));
    }
    EXPECT_EQ(media::exifOrientation(tiff), 6);
    const media::LessonPicture fromTiff = media::lessonPicture(tiff);
    EXPECT_TRUE(fromTiff.turned);
    expectCorners(platform::decodeJpeg(fromTiff.jpeg), kOrientations[5].shown);
    EXPECT_FALSE(media::lessonPicture(encoded(stored, "tiff")).turned);

    for (const bool bigEndian : {false, true}) {
        const QByteArray png = pngWithExif(encoded(stored, "png"), exifTiff(8, bigEndian));
        ASSERT_FALSE(QImage::fromData(png, "PNG").isNull()) << "the chunk must not spoil the PNG";
        EXPECT_EQ(media::exifOrientation(png), 8);
        const QImage shown = platform::decodeJpeg(media::lessonPicture(png).jpeg);
        EXPECT_EQ(shown.size(), QSize(32, 64));
        expectCorners(shown, kOrientations[7].shown);
    }

    const QByteArray webp = webpWithExif(encoded(stored, "webp"), stored.size(), exifTiff(3, true));
    ASSERT_FALSE(QImage::fromData(webp, "WEBP").isNull()) << "the chunks must not spoil the WebP";
    EXPECT_EQ(media::exifOrientation(webp), 3);
    expectCorners(platform::decodeJpeg(media::lessonPicture(webp).jpeg), kOrientations[2].shown);
}

// A damaged or odd EXIF block means "as stored", never a read past the bytes.
TEST(PictureOrientation, DamagedMetadataMeansAsStored)
{
    const QByteArray jpeg = platform::encodeJpeg(quarters(), 90);
    const QByteArray tiff = exifTiff(6, false);
    const QByteArray exif("Exif\0\0", 6);
    QByteArray farDirectory = tiff;
    farDirectory[4] = char(0xF0);
    QByteArray manyEntries = tiff;
    manyEntries[8] = char(0xFF);
    manyEntries[9] = char(0xFF);
    manyEntries.remove(22, 12);   // the orientation entry gone, the count still says 65535
    QByteArray nine = tiff;
    nine[30] = 9;
    QByteArray asciiType = tiff;
    asciiType[24] = 2;
    QByteArray hugeSegment = app1(exif + tiff);
    hugeSegment[2] = char(0xFF);
    struct Case {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"no EXIF", jpeg},
        {"EXIF without its zero bytes", withExif(jpeg, app1(QByteArray("Exif") + tiff))},
        {"no TIFF header", withExif(jpeg, app1(exif + "XX*"))},
        {"directory past the end", withExif(jpeg, app1(exif + farDirectory))},
        {"more entries than bytes", withExif(jpeg, app1(exif + manyEntries))},
        {"orientation 9", withExif(jpeg, app1(exif + nine))},
        {"orientation as text", withExif(jpeg, app1(exif + asciiType))},
        {"segment longer than the file", withExif(jpeg, hugeSegment)},
        {"cut inside the segment", withExif(jpeg, app1(exif + tiff)).left(40)},
        {"only the start of a JPEG", QByteArray("\xFF\xD8\xFF", 3)},
        {"nothing", QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(media::exifOrientation(c.file), 1) << c.what;
}

// By default a picture is shrunk into 1920 x 1080, the upright picture's sides counting;
// "off" and the older square box still work.
TEST(PictureLimits, ShrunkIntoTheBoxUnlessTurnedOff)
{
    const QImage big = quarters(6000, 4000);
    const QByteArray flat = platform::encodeJpeg(big, 80);
    const QByteArray portrait = jpegWithOrientation(big, 6, false);
    const QByteArray small = platform::encodeJpeg(quarters(1920, 1080), 80);
    struct Case {
        const char *what;
        const QByteArray &file;
        media::PictureLimits limits;
        QSize size;
        bool sameBytes;
    } cases[] = {
        {"landscape photo, default box", flat, {}, {1620, 1080}, false},
        {"phone photo held upright, default box", portrait, {}, {720, 1080}, false},
        {"exactly the box", small, {}, {1920, 1080}, true},
        {"no shrinking", flat, media::PictureLimits::none(), {6000, 4000}, true},
        {"shrinking switched off", flat, {media::kDefaultPictureBox, false}, {6000, 4000}, true},
        {"an empty box", flat, {QSize(0, 0)}, {6000, 4000}, true},
        {"the older square box", flat, media::PictureLimits::square(800), {800, 533}, false},
        {"square 0", flat, media::PictureLimits::square(0), {6000, 4000}, true},
        {"a box of its own", small, {QSize(640, 480)}, {640, 360}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const media::LessonPicture pic = media::lessonPicture(c.file, c.limits);
        EXPECT_EQ(pic.size, c.size);
        EXPECT_EQ(pic.jpeg == c.file, c.sameBytes);
        if (!c.sameBytes) {
            const QImage shown = platform::decodeJpeg(pic.jpeg);
            EXPECT_EQ(shown.size(), c.size);
            expectCorners(shown, c.file.data() == portrait.data() ? kOrientations[5].shown : kOrientations[0].shown);
        }
    }
    EXPECT_EQ(media::lessonPicture(flat, 1000).size, QSize(1000, 666));   // the int overload as before
    EXPECT_EQ(media::lessonPicture(quarters(3000, 1000)).size, QSize(1920, 640));
    EXPECT_EQ(media::lessonPicture(quarters(3000, 1000), 0).size, QSize(3000, 1000));
}

// A big valid PNG (over Qt's own allocation limit) is read and shrunk, where Qt alone
// calls it damaged; the clipboard's bytes get the same.
TEST(PictureLimits, BigPngWithinThePixelLimitIsRead)
{
    QByteArray png;
    {
        QImage img(6000, 6000, QImage::Format_RGB888);
        img.fill(kRed);
        QPainter(&img).fillRect(3000, 0, 3000, 6000, kBlue);
        png = encoded(img, "png");
    }
    const int qtLimit = QImageReader::allocationLimit();
    EXPECT_TRUE(QImage::fromData(png, "PNG").isNull()) << "Qt's limit no longer refuses it: the test proves nothing";
    const media::LessonPicture pic = media::lessonPicture(png);
    EXPECT_EQ(pic.size, QSize(1080, 1080));
    // Qt's limit is the whole process's: raised for that read only.
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);
    const QImage shown = platform::decodeJpeg(pic.jpeg);
    EXPECT_GT(shown.pixelColor(10, 540).red(), 215);
    EXPECT_GT(shown.pixelColor(1070, 540).blue(), 215);

    QMimeData clip;
    clip.setData(QStringLiteral("text/plain"), "obraz");
    clip.setData(QStringLiteral("image/png"), png);
    EXPECT_EQ(media::pictureBytes(clip), png);
    EXPECT_EQ(media::pictureProblem(media::pictureBytes(clip)), QString());
}

// Over 100 million pixels, every way in says so with the size; nothing is decoded first.
TEST(PictureLimits, OverTheLimitIsRefusedNamingTheSize)
{
    QImage blank(12000, 9000, QImage::Format_Mono);   // 13.5 MB, 108 million pixels
    blank.fill(0);
    QByteArray sof = platform::encodeJpeg(quarters(), 90);
    const int frame = int(sof.indexOf("\xFF\xC0"));
    ASSERT_GT(frame, 0);
    sof[frame + 5] = char(9000 >> 8);
    sof[frame + 6] = char(9000 & 0xFF);
    sof[frame + 7] = char(12000 >> 8);
    sof[frame + 8] = char(12000 & 0xFF);
    struct Case {
        const char *what;
        QByteArray file;
    } cases[] = {{"PNG", encoded(blank, "png")}, {"JPEG", sof}, {"TIFF", encoded(blank, "tiff")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            media::lessonPicture(c.file);
            ADD_FAILURE() << "taken";
        } catch (const media::PictureError &e) {
            EXPECT_EQ(e.reason(), QStringLiteral("obraz %1 ma 12000 × 9000 pikseli, a to za dużo (najwyżej 100 milionów "
                                                 "pikseli)")
                                      .arg(QLatin1String(c.what)));
            EXPECT_EQ(media::pictureProblem(c.file), e.reason());
        }
    }
    try {
        media::lessonPicture(blank);
        ADD_FAILURE() << "a decoded picture taken";
    } catch (const media::PictureError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("obraz ma 12000 × 9000 pikseli, a to za dużo (najwyżej 100 milionów pikseli)"));
    }
}

namespace {

// A small picture's bytes whose header declares another size: the size checks read the
// header, so the limit is tried without a picture of that size in memory.
QByteArray jpegDeclaring(int w, int h)
{
    QByteArray b = platform::encodeJpeg(quarters(), 90);
    const int frame = int(b.indexOf("\xFF\xC0"));
    if (frame > 0) {
        b[frame + 5] = char(h >> 8);
        b[frame + 6] = char(h & 0xFF);
        b[frame + 7] = char(w >> 8);
        b[frame + 8] = char(w & 0xFF);
    }
    return b;
}

// The header's checksum is put right, or the reader would call the file damaged first.
QByteArray pngDeclaring(int w, int h)
{
    QByteArray b = encoded(quarters(), "png");
    QByteArray sides;
    put32(sides, quint32(w), true);
    put32(sides, quint32(h), true);
    b.replace(16, 8, sides);
    QByteArray crc;
    put32(crc, crc32(b.mid(12, 17)), true);
    b.replace(29, 4, crc);
    return b;
}

} // namespace

// 100 million pixels are taken, one row more is not; the JPEG at the limit is kept as
// its bytes (no shrinking asked), so it is never decoded. A PNG at the limit would be
// decoded, so only its refused side is tried.
TEST(PictureLimits, TheLimitItselfIsTakenOneRowMoreIsNot)
{
    ASSERT_EQ(platform::kMaxJpegPixels, 10000LL * 10000);
    struct Case {
        const char *what;
        QByteArray file;
        QString refused;   // empty: taken
    } cases[] = {
        {"JPEG just at the limit", jpegDeclaring(10000, 10000), QString()},
        {"JPEG one row over", jpegDeclaring(10000, 10001),
         QStringLiteral("obraz JPEG ma 10000 × 10001 pikseli, a to za dużo (najwyżej 100 milionów pikseli)")},
        {"JPEG one column over", jpegDeclaring(10001, 10000),
         QStringLiteral("obraz JPEG ma 10001 × 10000 pikseli, a to za dużo (najwyżej 100 milionów pikseli)")},
        {"PNG one row over", pngDeclaring(10000, 10001),
         QStringLiteral("obraz PNG ma 10000 × 10001 pikseli, a to za dużo (najwyżej 100 milionów pikseli)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(media::pictureProblem(c.file, media::PictureLimits::none()), c.refused);
        if (!c.refused.isEmpty())
            continue;
        const media::LessonPicture pic = media::lessonPicture(c.file, media::PictureLimits::none());
        EXPECT_EQ(pic.size, QSize(10000, 10000));
        EXPECT_EQ(pic.jpeg, c.file);
        EXPECT_FALSE(pic.converted);
    }
}

// Clipboard or drop data: the encoded bytes the source program gave, a kind we take first.
TEST(PictureLimits, ClipboardBytesSayWhatAFileWould)
{
    const QByteArray png = encoded(quarters(), "png");
    const QByteArray damaged = png.left(png.size() / 2);
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QByteArray>> data;
        QByteArray want;
    } cases[] = {
        {"text only", {{"text/plain", "obraz"}}, {}},
        {"a PNG", {{"text/html", "<img>"}, {"image/png", png}}, png},
        {"unknown image data before a PNG", {{"image/x-inny", "????"}, {"image/png", png}}, png},
        {"only unknown image data", {{"image/x-inny", "????"}}, "????"},
        {"a damaged PNG", {{"image/png", damaged}}, damaged},
    };
    for (const Case &c : cases) {
        QMimeData data;
        for (const auto &[format, bytes] : c.data)
            data.setData(format, bytes);
        EXPECT_EQ(media::pictureBytes(data), c.want) << c.what;
    }
    // The reason a paste gives is the one the same file gets.
    QString fileReason;
    try {
        media::lessonPicture(damaged);
    } catch (const media::PictureError &e) {
        fileReason = e.reason();
    }
    EXPECT_TRUE(fileReason.contains(QStringLiteral("uszkodzone"))) << fileReason.toStdString();
    EXPECT_EQ(media::pictureProblem(damaged), fileReason);
    EXPECT_EQ(media::pictureProblem(png), QString());
}

// A CMYK (YCCK) JPEG shows as Qt's reader showed it, passes the check, and keeps its
// bytes; a damaged one fails the check while the lenient decode still shows it.
TEST(JpegDecode, CmykShowsAndPassesTheCheck)
{
    const QByteArray cmyk = cmykJpeg(64, 32);
    const QImage shown = platform::decodeJpeg(cmyk);
    ASSERT_EQ(shown.size(), QSize(64, 32));
    const QImage qt = QImage::fromData(cmyk, "JPEG").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(qt.size(), shown.size());
    for (const QPoint at : {QPoint(3, 3), QPoint(60, 3), QPoint(3, 28), QPoint(60, 28)}) {
        const QColor a = shown.pixelColor(at), b = qt.pixelColor(at);
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 6)
            << at.x() << "," << at.y();
    }
    EXPECT_LT(shown.pixelColor(3, 3).red(), 40);     // cyan
    EXPECT_GT(shown.pixelColor(60, 3).red(), 215);   // white
    EXPECT_LT(shown.pixelColor(60, 28).red(), 80);   // black ink below

    QSize size;
    EXPECT_EQ(media::checkJpeg(cmyk, &size), QString());
    EXPECT_EQ(size, QSize(64, 32));
    EXPECT_EQ(media::lessonPicture(cmyk).jpeg, cmyk);
    EXPECT_EQ(platform::decodeJpeg(media::lessonPicture(cmyk, 16).jpeg).size(), QSize(16, 8));

    const QByteArray bigCmyk = cmykJpeg(400, 400, TJSAMP_420);
    for (const QByteArray &damaged : {bigCmyk.left(bigCmyk.size() / 2), platform::encodeJpeg(quarters(400, 400)).left(900)}) {
        EXPECT_FALSE(media::checkJpeg(damaged, nullptr).isEmpty());
        EXPECT_EQ(platform::decodeJpeg(damaged).size(), QSize(400, 400));
    }
}

// The check and a shrink decode at the smallest scale still giving the size asked for.
TEST(JpegDecode, ScaledDecodeGivesAtLeastTheSizeAsked)
{
    const QByteArray jpeg = platform::encodeJpeg(quarters(800, 600), 90);
    struct Case {
        QSize atLeast, got;
    } cases[] = {
        {{}, {800, 600}},      {{1, 1}, {100, 75}},     {{100, 75}, {100, 75}},
        {{101, 75}, {200, 150}}, {{300, 10}, {300, 225}}, {{799, 1}, {800, 600}},
    };
    for (const Case &c : cases) {
        const QImage img = platform::decodeJpeg(jpeg, {.atLeast = c.atLeast});
        EXPECT_EQ(img.size(), c.got) << c.atLeast.width() << " x " << c.atLeast.height();
        expectCorners(img, kOrientations[0].shown);
    }
}

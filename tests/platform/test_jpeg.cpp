/*
 * Checks the JPEG helpers against pictures from Qt's writer, from encodeJpeg and from
 * libjpeg-turbo directly. Bad input comes from cutting a valid encoding short or from patching the
 * frame size in its SOF0 header. Each refusal must carry a fixed message prefix, and jpegSize must
 * refuse the same bytes. A header's stated size is checked apart from the pixel limit.
 */
#include "Jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <turbojpeg.h>

#include <vector>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 255) / w, (y * 255) / h, ((x ^ y) * 37) & 255));
    return img;
}

// Rewrites the frame size in the first SOF0 segment.
QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    // Starts past the two-byte start marker, and i + 9 < size keeps i + 8 in range. After the
    // marker come a two-byte length and a one-byte precision, so height lands at i + 5..6 and
    // width at i + 7..8, high byte first.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no SOF0 marker";
    return jpeg;
}

// A decode that succeeds is reported as a failure. On a JpegError the message must begin with
// start, and jpegSize must refuse the same bytes too.
void expectJpegError(const QByteArray &bytes, const QString &start)
{
    try {
        (void)decodeJpeg(bytes);
        ADD_FAILURE() << "decoded";
    } catch (const JpegError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(start)) << e.what();
    }
    EXPECT_THROW((void)jpegSize(bytes), JpegError);
}

} // namespace

TEST(Jpeg, DecodesWhatOthersEncode)
{
    const QImage source = pattern(120, 80);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no JPEG writer in this Qt";
    ASSERT_TRUE(source.save(&buffer, "JPEG", 95));
    EXPECT_TRUE(looksLikeJpeg(bytes));
    EXPECT_EQ(jpegSize(bytes), QSize(120, 80));
    const QImage decoded = decodeJpeg(bytes);
    ASSERT_EQ(decoded.size(), QSize(120, 80));
    // Only red and green of the middle pixel are compared, within 24 levels.
    const QColor a = decoded.pixelColor(60, 40), b = source.pixelColor(60, 40);
    EXPECT_NEAR(a.red(), b.red(), 24);
    EXPECT_NEAR(a.green(), b.green(), 24);
}

TEST(Jpeg, EncodeDecodeRoundTrip)
{
    QImage img(33, 17, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    const QByteArray bytes = encodeJpeg(img, 90);
    EXPECT_TRUE(looksLikeJpeg(bytes));
    const QImage back = decodeJpeg(bytes);
    ASSERT_EQ(back.size(), QSize(33, 17));
    EXPECT_NEAR(back.pixelColor(16, 8).green(), 200, 6);
    EXPECT_THROW((void)encodeJpeg(QImage()), JpegError);
}

TEST(Jpeg, RefusesBadData)
{
    const QByteArray good = encodeJpeg(pattern(64, 64));
    const QString notJpeg = QStringLiteral("Obraz nie jest poprawnym plikiem JPEG");
    struct Case {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    // Zero width or height gets the general message, and the two oversize frames get the too-large
    // one; 10001 × 10000 is 100 010 000 pixels, which the decoder must already refuse.
    const Case cases[] = {
        {"text", QByteArray("to nie jest obraz"), notJpeg},
        {"PNG signature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), notJpeg},
        {"only the start marker", QByteArray("\xFF\xD8\xFF", 3), notJpeg},
        {"first 20 bytes", good.left(20), notJpeg},
        {"zero width", withFrameSize(good, 0, 64), notJpeg},
        {"zero height", withFrameSize(good, 64, 0), notJpeg},
        {"65500 x 65500", withFrameSize(good, 65500, 65500),
         QStringLiteral("Obraz JPEG jest zbyt duży")},
        {"just over the limit", withFrameSize(good, 10001, 10000),
         QStringLiteral("Obraz JPEG jest zbyt duży")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectJpegError(c.bytes, c.message);
    }
    EXPECT_THROW((void)decodeJpeg(QByteArray()), JpegError);
}

TEST(Jpeg, TruncatedDataStillGivesAPicture)
{
    const QByteArray good = encodeJpeg(pattern(200, 150), 95);
    // Keeps the first 60 % of the bytes, rounded down by integer division, and the full 200 × 150
    // size must still come back.
    const QImage img = decodeJpeg(good.left(good.size() * 6 / 10));
    EXPECT_EQ(img.size(), QSize(200, 150));
}

// The cheap header read agrees with jpegSize on every header it refuses, and leaves the
// pixel limit to its caller.
TEST(Jpeg, StatedSizeIsEmptyWhereTheHeaderIsRefused)
{
    const QByteArray good = encodeJpeg(pattern(64, 48));
    const struct {
        const char *what;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"a picture", good, QSize(64, 48)},
        {"over the limit", withFrameSize(good, 10001, 10000), QSize(10001, 10000)},
        {"empty", QByteArray(), QSize()},
        {"text", QByteArray("to nie jest obraz"), QSize()},
        {"PNG signature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QSize()},
        {"only the start marker", QByteArray("\xFF\xD8\xFF", 3), QSize()},
        {"first 20 bytes", good.left(20), QSize()},
        {"no start marker", good.mid(2), QSize()},
        {"zero width", withFrameSize(good, 0, 48), QSize()},
        {"zero height", withFrameSize(good, 64, 0), QSize()},
        {"a picture after refusals", good, QSize(64, 48)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Refused headers give an invalid QSize, for which isEmpty is true, and jpegSize must
        // throw for them too. The frame over the pixel limit still reports its size here. The last
        // case shows that earlier refusals leave no state behind.
        EXPECT_EQ(statedJpegSize(c.bytes), c.size);
        if (c.size.isEmpty())
            EXPECT_THROW((void)jpegSize(c.bytes), JpegError);
    }
}

TEST(Jpeg, LooksLikeJpeg)
{
    EXPECT_TRUE(looksLikeJpeg(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    // The two-byte start marker alone is not enough.
    EXPECT_FALSE(looksLikeJpeg(QByteArray("\xFF\xD8", 2)));
    EXPECT_FALSE(looksLikeJpeg(QByteArray("GIF89a")));
    EXPECT_FALSE(looksLikeJpeg(QByteArray()));
}

TEST(Jpeg, CmykPictureStillShows)
{
    const int w = 16, h = 8;
    // Each pixel is cyan, magenta and yellow 0 with black 40, at four bytes per pixel and a row
    // pitch of w × 4.
    std::vector<unsigned char> cmyk(w * h * 4, 0);
    for (int i = 0; i < w * h; ++i)
        cmyk[i * 4 + 3] = 40;
    tjhandle c = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With out null, tjCompress2 allocates the buffer itself, so it is released with tjFree before
    // the handle is destroyed.
    ASSERT_EQ(tjCompress2(c, cmyk.data(), w, w * 4, h, TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0), 0);
    const QByteArray bytes(reinterpret_cast<const char *>(out), static_cast<qsizetype>(size));
    tjFree(out);
    tjDestroy(c);
    // Decoding may throw only where Qt offers no JPEG reader; otherwise the 16 × 8 size must come
    // back.
    try {
        EXPECT_EQ(decodeJpeg(bytes).size(), QSize(w, h));
    } catch (const JpegError &e) {
        // Only acceptable where no other JPEG reader is present.
        EXPECT_FALSE(QImageReader::supportedImageFormats().contains("jpeg")) << e.what();
    }
}

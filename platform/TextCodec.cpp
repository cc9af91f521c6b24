/*
 * Converts between QString and Windows-1250 bytes through one code-page table, built on first use
 * from Qt's converter. Encoding maps each UTF-16 unit to one byte: ASCII passes straight through,
 * and other units are looked up by binary search in a sorted list. The first unit with no byte
 * throws EncodingError. Decoding maps each byte through a 256-entry table, with a Latin-1 shortcut
 * when every byte is ASCII. The five undefined bytes map to their own code points in both
 * directions.
 */
#include "TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

QString describe(const QString &text, qsizetype at, QChar *first)
{
    // A character outside the basic plane is a surrogate pair: name it whole.
    QString shown = text.mid(at, 1);
    // encodeOne tests single UTF-16 units and the table never holds surrogates, so encoding stops
    // at a high surrogate; the message then shows the whole pair.
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        shown = text.mid(at, 2);
    if (first)
        *first = text.at(at);
    const char32_t code = shown.size() == 2 ? QChar::surrogateToUcs4(shown.at(0), shown.at(1))
                                            : char32_t(shown.at(0).unicode());
    // The code is hex, upper case, padded to four digits: 0x3B1 prints as 03B1, while 0x1F600
    // stays 1F600.
    return QStringLiteral("Znak „%1” (U+%2) nie ma odpowiednika w kodowaniu Windows-1250 "
                          "i nie może zostać zapisany.")
        .arg(shown, QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
}

// Byte values that windows-1250 leaves undefined; they decode to the same code point,
// and encode back to themselves.
bool isUndefinedByte(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

// The code page in both directions, built once from the converter: setting up a
// converter per call cost more than the conversion itself when thousands of cells
// are listed.
struct CodePage {
    bool valid = false;                  // the converter exists on this system
    char16_t toUnicode[256] = {};
    // The characters of the upper half that encode to one byte and decode back to
    // the same character, sorted by character.
    std::vector<std::pair<char16_t, unsigned char>> fromUnicode;
};

const CodePage &codePage()
{
    // A function-local static is initialised once, and C++ makes that thread-safe; later calls
    // only read it.
    static const CodePage page = [] {
        CodePage p;
        p.valid = QStringEncoder("windows-1250", QStringConverter::Flag::Stateless).isValid();
        for (int b = 0; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            // Identity is the default, so ASCII bytes, undefined bytes and any byte the decoder
            // rejects each keep a code point equal to the byte.
            p.toUnicode[b] = byte;
            if (byte < 0x80 || isUndefinedByte(byte))
                continue;
            QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
            const QString s = dec.decode(QByteArray(1, static_cast<char>(byte)));
            if (!dec.hasError() && s.size() == 1)
                p.toUnicode[b] = s.at(0).unicode();
        }
        for (int b = 0x80; b < 256; ++b) {
            const char16_t u = p.toUnicode[b];
            if (u < 0x80 || QChar::isSurrogate(u))
                continue;
            // Undefined bytes are added directly so that they round-trip to themselves without
            // asking the encoder.
            if (u <= 0xFF && isUndefinedByte(static_cast<unsigned char>(u))) {
                p.fromUnicode.emplace_back(u, static_cast<unsigned char>(u));
                continue;
            }
            QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
            const QChar c(u);
            const QByteArray e = enc.encode(QStringView(&c, 1));
            // A character is kept only when the encoder gives back the very byte it decoded from,
            // so no character gets two bytes.
            if (!enc.hasError() && e.size() == 1 && static_cast<unsigned char>(e.at(0)) == b)
                p.fromUnicode.emplace_back(u, static_cast<unsigned char>(b));
        }
        // Pairs sort by character first, which is the order the lower_bound in encodeOne needs.
        std::sort(p.fromUnicode.begin(), p.fromUnicode.end());
        return p;
    }();
    return page;
}

// The one-character encoding of c, or -1.
int encodeOne(const QString &text, qsizetype i)
{
    const char16_t u = text.at(i).unicode();
    if (u < 0x80)
        return u;
    const auto &map = codePage().fromUnicode;
    // The key (u, 0) finds the first pair whose character is not below u; a match still has to be
    // checked for equality.
    const auto it = std::lower_bound(map.begin(), map.end(), std::pair<char16_t, unsigned char>(u, 0));
    return it != map.end() && it->first == u ? it->second : -1;
}

} // namespace

// The message is stored as UTF-8 in std::runtime_error, and message() decodes it back, so Polish
// letters survive what().
EncodingError::EncodingError(const QString &message, QChar character)
    : std::runtime_error(message.toStdString()), FCharacter(character)
{
}

QString EncodingError::message() const
{
    return QString::fromUtf8(what());
}

QChar firstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (encodeOne(text, i) < 0)
            return text.at(i);
    return QChar();
}

QByteArray toAnsi(const QString &text)
{
    if (!codePage().valid)
        throw EncodingError(QStringLiteral("Kodowanie Windows-1250 jest niedostępne."), QChar());
    const qsizetype n = text.size();
    // The output has exactly one byte per UTF-16 unit, because every accepted unit maps to a
    // single byte.
    QByteArray out(n, Qt::Uninitialized);
    char *d = out.data();
    const QChar *src = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i].unicode();
        const int b = u < 0x80 ? int(u) : encodeOne(text, i);
        if (b < 0) {
            QChar first;
            const QString msg = describe(text, i, &first);
            // The function throws at the first failing unit, so no partly converted text is ever
            // returned.
            throw EncodingError(msg, first);
        }
        d[i] = static_cast<char>(b);
    }
    return out;
}

std::string toAnsiStd(const QString &text)
{
    const QByteArray b = toAnsi(text);
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

namespace {

QString decode(const char *bytes, qsizetype n)
{
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i)
        ascii &= static_cast<unsigned char>(bytes[i]) < 0x80;
    // Below 0x80, Latin-1 and Windows-1250 agree, so pure ASCII input skips the table.
    if (ascii)
        return QString::fromLatin1(bytes, n);
    const char16_t *table = codePage().toUnicode;
    QString out(n, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < n; ++i)
        d[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

} // namespace

QString fromAnsi(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString fromAnsi(const std::string &bytes)
{
    return decode(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace platform

#include "TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

QString describe(const QString &text, qsizetype at, QChar *first)
{
    // A character outside the basic plane is a surrogate pair: name it whole.
    QString shown = text.mid(at, 1);
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        shown = text.mid(at, 2);
    if (first)
        *first = text.at(at);
    const char32_t code = shown.size() == 2 ? QChar::surrogateToUcs4(shown.at(0), shown.at(1))
                                            : char32_t(shown.at(0).unicode());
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

// The one-character encoding of c, or -1.
int encodeOne(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    const ushort u = c.unicode();
    if (u < 0x80)
        return u;
    if (u <= 0xFF && isUndefinedByte(static_cast<unsigned char>(u)))
        return u;
    if (c.isSurrogate())
        return -1;
    QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
    const QByteArray b = enc.encode(QStringView(text).mid(i, 1));
    if (enc.hasError() || b.size() != 1)
        return -1;
    const QString back = fromAnsi(b);
    if (back.size() != 1 || back.at(0) != c)
        return -1;
    return static_cast<unsigned char>(b.at(0));
}

} // namespace

EncodingError::EncodingError(const QString &message, QChar character)
    : std::runtime_error(message.toStdString()), m_character(character)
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
    // Fast path for the common case; per-character work only when needed.
    QStringEncoder enc("windows-1250", QStringConverter::Flag::Stateless);
    if (!enc.isValid())
        throw EncodingError(QStringLiteral("Kodowanie Windows-1250 jest niedostępne."), QChar());
    QByteArray out = enc.encode(text);
    // Only a result that decodes back to the same text counts: the converter must
    // never have put a look-alike or a substitute in place of a character.
    if (!enc.hasError() && out.size() == text.size() && fromAnsi(out) == text)
        return out;
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encodeOne(text, i);
        if (b < 0) {
            QChar first;
            const QString msg = describe(text, i, &first);
            throw EncodingError(msg, first);
        }
        out.append(static_cast<char>(b));
    }
    return out;
}

std::string toAnsiStd(const QString &text)
{
    const QByteArray b = toAnsi(text);
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QString fromAnsi(const QByteArray &bytes)
{
    bool needsSlowPath = false;
    for (char ch : bytes)
        if (isUndefinedByte(static_cast<unsigned char>(ch))) {
            needsSlowPath = true;
            break;
        }
    if (!needsSlowPath) {
        QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
        QString s = dec.decode(bytes);
        if (!dec.hasError() && s.size() == bytes.size())
            return s;
    }
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80 || isUndefinedByte(b)) {
            out.append(QChar(b));
            continue;
        }
        QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
        const QString s = dec.decode(QByteArray(1, ch));
        out.append(!dec.hasError() && s.size() == 1 ? s.at(0) : QChar(b));
    }
    return out;
}

QString fromAnsi(const std::string &bytes)
{
    return fromAnsi(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace platform

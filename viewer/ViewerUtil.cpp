/*
 * Small text conversions. It parses integers from the hidden number fields, rounds milliseconds to
 * seconds half-even, turns single-byte ANSI text into a QString through a cached 256-entry table,
 * and splits paths on '/'.
 */
#include "ViewerUtil.h"

#include "TextCodec.h"

#include <QFileInfo>
#include <array>
#include <stdexcept>

namespace viewer {

// '$1F' and ' 0x1f ' both read as hex, giving 31. Plain decimal must have no surrounding
// whitespace, so '12' gives 12 but ' 12' fails. Every failure throws with the text as given.
int StrToInt(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else if (!t.isEmpty() && t.size() == text.size())
        v = t.toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text).toStdString());
    return v;
}

// Negative values mirror positive ones. 2500 ms gives 2, 3500 gives 4, 2501 gives 3, and -1500
// gives -2.
long long roundSecondsHalfEven(long long ms)
{
    if (ms < 0)
        return -roundSecondsHalfEven(-ms);
    long long q = ms / 1000;
    const long long r = ms % 1000;
    if (r > 500 || (r == 500 && (q % 2) != 0))
        ++q;
    return q;
}

QString ansiText(const std::string &bytes)
{
    // Built once, on the first call. Each byte is decoded alone, and a byte that does not become
    // exactly one character keeps its own code.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString s = platform::fromAnsi(QByteArray(1, char(b)));
            t[size_t(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(b);
        }
        return t;
    }();
    bool ascii = true;
    for (char ch : bytes)
        ascii &= static_cast<unsigned char>(ch) < 0x80;
    // Pure ASCII is the same under Latin-1, so it skips the table.
    if (ascii)
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // One character per byte, so the output is as long as the input.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// 'a/b/c' gives 'a/b', '/x' gives '/', and a name without '/' gives an empty string. Backslashes
// are not treated as separators.
QString folderOf(const QString &path)
{
    const int cut = path.lastIndexOf(u'/');
    if (cut < 0)
        return QString();
    if (cut == 0)
        return QStringLiteral("/");
    return path.left(cut);
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace viewer

/*
 * Conversions used by the core: hex or decimal text to int (throwing a Polish error), half-even
 * rounding of milliseconds to seconds, and splitting a path into folder and file name.
 */
#include "NumberText.h"


#include <QFileInfo>
#include <stdexcept>

namespace viewer {

// Uses the same parsing rules as ViewerUtil's StrToInt; only the quote marks in the error message
// differ.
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
            QStringLiteral("„%1” nie jest poprawną liczbą całkowitą").arg(text).toStdString());
    return v;
}

// 1500 ms gives 2 (because 1 is odd), 500 gives 0, and 999 gives 1.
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

// Only '/' counts, so a path that uses backslashes alone yields an empty folder.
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

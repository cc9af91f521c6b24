/*
 * Implements Polish-locale text comparison and the parsing and formatting of numbers, dates and
 * times over QString. Comparison maps each character to a primary weight, cached in a table for
 * the first 0x180 code points. It then compares in up to three levels: weights, lowercase code
 * units, and case. AnsiSortKey lays the same levels end to end, so a plain comparison of keys
 * gives the same order. Floats are copied in ASCII form into a buffer for std::from_chars, while
 * integers are gathered in a 64-bit value with a 32-bit bound. Dates and times are read by small
 * cursor functions that move the position only on success, then turned into day counts from kEpoch
 * with the time of day as the fraction.
 */
#include "Locale.h"

#include <QDate>
#include <QTime>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Lowercase Polish letters in order; a letter's index times 8 is its weight among the letters, and
// the gaps of 8 leave room for foreign letters placed just after their base.
const QString kAlphabet = QStringLiteral(u"aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż");

// Primary weight: blanks and punctuation first, then digits, then letters in
// the order of the Polish alphabet; accented foreign letters sort with their base.
int primaryWeightSlow(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80) {
        if (u >= 'a' && u <= 'z')
            return 0x20000 + kAlphabet.indexOf(QChar(u)) * 8;
        if (u >= 'A' && u <= 'Z')
            return 0x20000 + kAlphabet.indexOf(QChar(u + 32)) * 8;
        if (u >= '0' && u <= '9')
            return 0x10000 + u;
        return u;
    }
    // Letters outside ASCII: a Polish letter of either case takes its alphabet weight. A letter
    // whose decomposition starts with an ASCII letter gets the base weight plus 1, so é (base e,
    // index 6) weighs 0x20000+49, between e (48) and ę (56). Any other letter goes after all Latin
    // ones at 0x30000 plus its lowercase code.
    if (ch.isLetter()) {
        const QChar low = ch.toLower();
        const int i = kAlphabet.indexOf(low);
        if (i >= 0)
            return 0x20000 + i * 8;
        const QString d = low.decomposition();
        if (!d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter())
            return 0x20000 + kAlphabet.indexOf(d.at(0).toLower()) * 8 + 1;
        return 0x30000 + low.unicode();
    }
    // Digits of other scripts weigh the same as the ASCII digit of equal value.
    if (ch.isDigit())
        return 0x10000 + '0' + ch.digitValue();
    // Other characters keep their code, which is below 0x10000, so they come before digits and
    // letters.
    return u;
}

int primaryWeight(QChar ch)
{
    // Built once on first use; 0x180 code points cover Basic Latin, Latin-1 and Latin Extended-A,
    // which hold every Polish letter, so most text never takes the slow path.
    static const auto table = [] {
        std::array<int, 0x180> t{};
        for (int i = 0; i < 0x180; ++i)
            t[i] = primaryWeightSlow(QChar(char16_t(i)));
        return t;
    }();
    const char16_t u = ch.unicode();
    return u < 0x180 ? table[u] : primaryWeightSlow(ch);
}

int sign(int v) { return (v > 0) - (v < 0); }

// Stops at the first difference: primary weights over the common length, then length (a prefix
// comes first), then lowercase code units, which separate letters sharing a weight such as two
// accents on one base, then case if caseLevel is set. Example: "a" against "A" ties on the first
// three levels, and the case level returns -1.
int compareLevels(const QString &a, const QString &b, bool caseLevel)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        // Weights stay below 0x40000, so the difference cannot overflow.
        const int d = primaryWeight(a.at(i)) - primaryWeight(b.at(i));
        if (d)
            return sign(d);
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Accents of foreign letters
    for (int i = 0; i < n; ++i) {
        const int d = int(a.at(i).toLower().unicode()) - int(b.at(i).toLower().unicode());
        if (d)
            return sign(d);
    }
    if (!caseLevel)
        return 0;
    // Small letters before capitals
    for (int i = 0; i < n; ++i) {
        const bool ua = a.at(i).isUpper(), ub = b.at(i).isUpper();
        if (ua != ub)
            return ua ? 1 : -1;
    }
    return 0;
}

// Skips blanks; returns the unsigned run of digits at pos.
bool readNumber(const QString &s, int &pos, int &value, int &digits)
{
    value = 0;
    digits = 0;
    while (pos < s.size() && s.at(pos).unicode() >= '0' && s.at(pos).unicode() <= '9') {
        // Digits past the ninth are counted but not added, so value stays below 10^9 and fits an
        // int; callers use the count to refuse overlong fields.
        if (digits < 9)
            value = value * 10 + (s.at(pos).unicode() - '0');
        ++digits;
        ++pos;
    }
    return digits > 0;
}

// Only the space character counts as a blank.
void skipBlanks(const QString &s, int &pos)
{
    while (pos < s.size() && s.at(pos) == QLatin1Char(' '))
        ++pos;
}

const QDate kEpoch(1899, 12, 30);

// Reads day, month and an optional year separated by '.'; pos and out change only on success, so a
// caller can try something else from the same place.
bool scanDate(const QString &s, int &pos, QDate &out)
{
    int p = pos;
    skipBlanks(s, p);
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int parts = 0;
    while (parts < 3) {
        if (!readNumber(s, p, n[parts], digits[parts]))
            return false;
        ++parts;
        // A dot after the second part followed by no digit ends the date in the current year, so
        // "5.3" and "5.3." both give day 5 of month 3 this year.
        if (p < s.size() && s.at(p) == QLatin1Char('.') && parts < 3) {
            ++p;
            if (parts == 2 && (p >= s.size() || !s.at(p).isDigit()))
                break; // "d.M." is a date of this year
            continue;
        }
        break;
    }
    // A single number is not a date.
    if (parts < 2)
        return false;
    int year = QDate::currentDate().year();
    if (parts == 3) {
        year = n[2];
        // One- or two-digit years are moved into the hundred years starting at the pivot: for a
        // pivot ending in 75, 80 lands in the pivot's century and 30 in the next one.
        if (digits[2] <= 2) {
            // Two-digit years fall within fifty years of today.
            const int pivot = QDate::currentDate().year() - 50;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        } else if (digits[2] > 4) {
            return false;
        }
    }
    // QDate refuses a day or month out of range, such as 31.4 or 29.2 in a common year.
    const QDate d(year, n[1], n[0]);
    if (!d.isValid())
        return false;
    out = d;
    pos = p;
    return true;
}

// Hours, minutes and seconds take one or two digits, milliseconds up to three, and the seconds
// part is optional. The result is the fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
bool scanTime(const QString &s, int &pos, double &fraction)
{
    int p = pos;
    skipBlanks(s, p);
    int h = 0, m = 0, sec = 0, ms = 0, d = 0;
    if (!readNumber(s, p, h, d) || d > 2)
        return false;
    if (p >= s.size() || s.at(p) != QLatin1Char(':'))
        return false;
    ++p;
    if (!readNumber(s, p, m, d) || d > 2)
        return false;
    if (p < s.size() && s.at(p) == QLatin1Char(':')) {
        ++p;
        if (!readNumber(s, p, sec, d) || d > 2)
            return false;
        if (p < s.size() && s.at(p) == QLatin1Char('.')) {
            ++p;
            if (!readNumber(s, p, ms, d) || d > 3)
                return false;
        }
    }
    // Only upper bounds need checking, because readNumber never yields a negative value.
    if (h > 23 || m > 59 || sec > 59)
        return false;
    fraction = (h * 3600000.0 + m * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
    pos = p;
    return true;
}

// pos is a copy, so the caller's position does not move; trailing blanks are allowed.
bool atEnd(const QString &s, int pos)
{
    skipBlanks(s, pos);
    return pos == s.size();
}

} // namespace

int AnsiCompareStr(const QString &a, const QString &b) { return compareLevels(a, b, true); }
int AnsiCompareText(const QString &a, const QString &b) { return compareLevels(a, b, false); }
bool AnsiSameText(const QString &a, const QString &b) { return AnsiCompareText(a, b) == 0; }
std::u32string AnsiSortKey(const QString &s, bool caseLevel)
{
    // Levels one after another, each ended by 0, so that a shorter text with the
    // same beginning comes first, as in the comparison.
    std::u32string k;
    k.reserve(s.size() * (caseLevel ? 3 : 2) + 3);
    // Every value is shifted up by 1, so the 0 ending a level is smaller than any character; this
    // puts a prefix before its longer texts, as the length check in compareLevels does.
    for (QChar c : s)
        k += char32_t(primaryWeight(c) + 1);
    k += char32_t(0);
    for (QChar c : s)
        k += char32_t(c.toLower().unicode() + 1);
    k += char32_t(0);
    // 1 marks a character that is not upper case and 2 one that is, matching small before capital.
    if (caseLevel)
        for (QChar c : s)
            k += c.isUpper() ? char32_t(2) : char32_t(1);
    return k;
}

QString AnsiUpperCase(const QString &s) { return s.toUpper(); }
QString AnsiLowerCase(const QString &s) { return s.toLower(); }

QString UpperCaseAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Copies the accepted characters into an ASCII buffer with ',' turned into '.', then lets
// std::from_chars read it; a '.' in the input is no separator, so "1.5" is refused at the end
// check.
bool TryStrToFloat(const QString &s, double &value)
{
    // sign, digits, optional ',' with digits, optional exponent; blanks around.
    char buf[128];
    int n = 0;
    auto put = [&](char ch) {
        // Once the buffer is full, n jumps to its size and stays there; later characters are
        // dropped, and the length check below refuses the text.
        if (n < int(sizeof buf) - 1)
            buf[n++] = ch;
        else
            n = sizeof buf; // too long: refused below
    };
    auto isDigit = [&](int p) { return p < s.size() && s.at(p).unicode() >= '0' && s.at(p).unicode() <= '9'; };
    int p = 0;
    skipBlanks(s, p);
    if (p < s.size() && (s.at(p) == QLatin1Char('-') || s.at(p) == QLatin1Char('+')))
        put(char(s.at(p++).unicode()));
    int mantissa = 0;
    while (isDigit(p)) {
        put(char(s.at(p++).unicode()));
        ++mantissa;
    }
    if (p < s.size() && s.at(p) == QLatin1Char(',')) {
        put('.');
        ++p;
        while (isDigit(p)) {
            put(char(s.at(p++).unicode()));
            ++mantissa;
        }
    }
    // Digits on either side of the comma count, so ",5" passes this check, but a bare sign or
    // comma does not.
    if (mantissa == 0)
        return false;
    if (p < s.size() && (s.at(p) == QLatin1Char('e') || s.at(p) == QLatin1Char('E'))) {
        put('e');
        ++p;
        if (p < s.size() && (s.at(p) == QLatin1Char('-') || s.at(p) == QLatin1Char('+')))
            put(char(s.at(p++).unicode()));
        int exp = 0;
        while (isDigit(p)) {
            put(char(s.at(p++).unicode()));
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    if (!atEnd(s, p) || n >= int(sizeof buf))
        return false;
    buf[n] = 0;
    // std::from_chars does not take a leading '+', so it is skipped; a leading '-' is read by it.
    const char *begin = buf + (buf[0] == '+' ? 1 : 0);
    double v = 0;
    const auto res = std::from_chars(begin, buf + n, v);
    // An exponent out of range such as 1E400 makes from_chars report an error, and any infinite
    // result is refused as well.
    if (res.ec != std::errc() || res.ptr != buf + n || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw std::invalid_argument(
            QStringLiteral(u"'%1' nie jest poprawną wartością zmiennoprzecinkową").arg(s).toStdString());
    return v;
}

// A sign may precede the '$' or 0x prefix. Digits are gathered in a 64-bit value that is refused
// as soon as it passes 32 bits, so it never overflows. No blank may follow the digits.
bool TryStrToInt(const QString &s, int &value)
{
    int p = 0;
    skipBlanks(s, p);
    bool neg = false;
    if (p < s.size() && (s.at(p) == QLatin1Char('-') || s.at(p) == QLatin1Char('+')))
        neg = s.at(p++) == QLatin1Char('-');
    int base = 10;
    if (p < s.size() && s.at(p) == QLatin1Char('$')) {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s.at(p) == QLatin1Char('0')
               && (s.at(p + 1) == QLatin1Char('x') || s.at(p + 1) == QLatin1Char('X'))) {
        base = 16;
        p += 2;
    }
    if (p >= s.size())
        return false;
    qint64 v = 0;
    for (; p < s.size(); ++p) {
        // digitValue is asked only of ASCII characters, so digits of other scripts are refused.
        const int d = s.at(p).unicode() < 0x80 ? QChar(s.at(p)).digitValue() : -1;
        int digit = d;
        if (base == 16 && d < 0) {
            const char16_t u = s.at(p).toLower().unicode();
            digit = (u >= 'a' && u <= 'f') ? u - 'a' + 10 : -1;
        }
        if (digit < 0 || digit >= base)
            return false;
        v = v * base + digit;
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    // Decimal input keeps the int range: up to 2147483647, or 2147483648 when negative.
    if (base == 10 && v > (neg ? 0x80000000LL : 0x7FFFFFFFLL))
        return false;
    // Hexadecimal takes all 32 bits: $FFFFFFFF is -1.
    const std::uint32_t bits = std::uint32_t(v);
    // Negation in unsigned arithmetic wraps: "-$1" gives 0xFFFFFFFF, that is -1, and "-2147483648"
    // gives 0x80000000, the smallest int.
    value = neg ? int(0u - bits) : int(bits);
    return true;
}

QString FloatToStr(double v)
{
    // Up to 15 significant digits in Qt's 'g' form; then ',' replaces '.' and the exponent gets a
    // capital E with no '+', so 0.5 gives "0,5".
    QString r = QString::number(v, 'g', 15);
    r.replace(QLatin1Char('.'), QLatin1Char(','));
    r.replace(QLatin1String("e+"), QLatin1String("E"));
    r.replace(QLatin1String("e-"), QLatin1String("E-"));
    return r;
}

bool TryStrToDate(const QString &s, TDateTime &value)
{
    int p = 0;
    QDate d;
    if (!scanDate(s, p, d) || !atEnd(s, p))
        return false;
    // Whole days from the epoch; earlier dates give negative counts.
    value = double(kEpoch.daysTo(d));
    return true;
}

bool TryStrToTime(const QString &s, TDateTime &value)
{
    int p = 0;
    double f = 0;
    if (!scanTime(s, p, f) || !atEnd(s, p))
        return false;
    value = f;
    return true;
}

bool TryStrToDateTime(const QString &s, TDateTime &value)
{
    int p = 0;
    QDate d;
    double f = 0;
    // A date may stand alone or be followed by a time. Once a date is found, a rest that is not a
    // time refuses the text without trying a time alone. A text that is only a time gives its
    // fraction on day 0.
    if (scanDate(s, p, d)) {
        int q = p;
        if (!atEnd(s, q)) {
            if (!scanTime(s, q, f) || !atEnd(s, q))
                return false;
        }
        const double days = double(kEpoch.daysTo(d));
        // Before the epoch the fraction is subtracted, so the time of day still reads as the
        // fraction's size: day -1 at 6:00 is -1.25, which FromDateTime splits back into -1 and
        // 0.25.
        value = days < 0 ? days - f : days + f;
        return true;
    }
    p = 0;
    if (scanTime(s, p, f) && atEnd(s, p)) {
        value = f;
        return true;
    }
    return false;
}

TDateTime ToDateTime(const QDateTime &dt)
{
    const double days = double(kEpoch.daysTo(dt.date()));
    const double f = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days < 0 ? days - f : days + f;
}

QDateTime FromDateTime(TDateTime v)
{
    // Truncation and the absolute value of the rest undo the sign rule of ToDateTime.
    const double days = std::trunc(v);
    const double f = std::fabs(v - days);
    // The modulo keeps the rounded millisecond count below a full day, the range QTime accepts.
    return QDateTime(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(std::llround(f * 86400000.0)) % 86400000));
}

} // namespace platform

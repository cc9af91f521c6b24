#pragma once
// Conversions and comparisons by the rules of the Polish user locale: decimal
// comma, short date dd.MM.yyyy with '.' between its parts, ':' between the parts
// of a time, and Polish letters ordered and cased as in the alphabet
// (a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s ś t u v w x y z ź ż).
#include <QDateTime>
#include <QString>
#include <string>

namespace platform {

// Locale string comparison, case-sensitive: small letters before capitals of
// the same letter. Negative, 0 or positive.
int AnsiCompareStr(const QString &a, const QString &b);
// The same with letters folded to one case.
int AnsiCompareText(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
// A key whose plain comparison orders texts as AnsiCompareStr (caseLevel true)
// or AnsiCompareText (false); for sorting many texts.
std::u32string AnsiSortKey(const QString &s, bool caseLevel);
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);
// Only a to z change; every other character keeps its case.
QString UpperCaseAscii(const QString &s);

// Numbers with ',' as the decimal separator; leading and trailing blanks are allowed.
bool TryStrToFloat(const QString &s, double &value);
// Throws std::invalid_argument with a Polish message when s is not a number.
double StrToFloat(const QString &s);
bool TryStrToInt(const QString &s, int &value);   // decimal, or hexadecimal with '$' or 0x
QString FloatToStr(double v);                     // shortest form, decimal comma

// Days since 30 December 1899 with the time of day as the fraction.
using TDateTime = double;
bool TryStrToDate(const QString &s, TDateTime &value);     // d.M.yyyy (two-digit years too)
bool TryStrToTime(const QString &s, TDateTime &value);     // h:mm[:ss[.zzz]], fraction only
bool TryStrToDateTime(const QString &s, TDateTime &value); // a date, a time, or a date then a time
TDateTime ToDateTime(const QDateTime &dt);
QDateTime FromDateTime(TDateTime v);

} // namespace platform

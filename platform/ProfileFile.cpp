#include "ProfileFile.h"
#include "TextCodec.h"
#include "DurableFile.h"

#include <QFile>
#include <QStringDecoder>

#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace platform {

namespace {

// A settings file is a few kilobytes; anything far larger is not ours to load whole.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxTextChars = 2047;

std::string utf8(const QString &s)
{
    return s.toStdString();
}

QString decodeValue(const char *bytes)
{
    const QByteArray raw(bytes);
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = dec.decode(raw);
    if (dec.hasError())
        s = fromAnsi(raw);   // a file written by hand in the old 8-bit code page
    return s;
}

bool parseDigits(const QString &digits, int base, long long limit, unsigned long long &out)
{
    if (digits.isEmpty())
        return false;
    unsigned long long v = 0;
    for (QChar c : digits) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > static_cast<unsigned long long>(limit))
            return false;
    }
    out = v;
    return true;
}

// Decimal with an optional sign, or hexadecimal after "0x" or "$" (up to 32 bits,
// read as a signed number like the colour values).
bool parseInteger(QString s, int &out)
{
    s = s.trimmed();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    unsigned long long v = 0;
    if (s.startsWith(u'$') || s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        s.remove(0, s.startsWith(u'$') ? 1 : 2);
        if (!parseDigits(s, 16, 0xFFFFFFFFLL, v))
            return false;
        long long r = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        out = static_cast<int>(negative ? -r : r);
        return true;
    }
    if (!parseDigits(s, 10, negative ? 2147483648LL : 2147483647LL, v))
        return false;
    out = negative ? static_cast<int>(-static_cast<long long>(v)) : static_cast<int>(v);
    return true;
}

} // namespace

struct TIniFile::Impl {
    QString path;
    int updating = 0;   // BeginUpdate depth: writes wait for the last EndUpdate
    CSimpleIniA ini{true, false, false};   // UTF-8, one value per key, single lines

    Impl()
    {
        ini.SetQuotes(true);    // "quoted" values lose their quotes, as the system's reader does
        ini.SetSpaces(false);   // key=value, the form other readers of this file expect
    }

    void load()
    {
        // Only a regular file is read: opening a FIFO would block the program's start.
        struct stat st {};
        if (::stat(pathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;   // a missing or unreadable file reads as empty
        QByteArray data = f.read(kMaxFileBytes);
        // A stray NUL byte would end the parse early: let it end only its own line.
        data.replace('\0', '\n');
        ini.LoadData(data.constData(), static_cast<size_t>(data.size()));
    }

    // The whole new content replaces the file, or the old file stays as it was; the
    // file and then its folder are synced before the write counts as done.
    void save()
    {
        std::string out;
        if (ini.Save(out) < 0 || !writeFileDurably(pathBytes(path).toStdString(), out))
            throw ProfileWriteError(("Unable to write to " + path).toStdString());
    }

    const char *value(const QString &section, const QString &key) const
    {
        return ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    }
};

TIniFile::TIniFile(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->load();
}

TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const
{
    return d->path;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const char *v = d->value(section, key);
    if (!v)
        return def;
    QString s = decodeValue(v);
    if (s.size() > kMaxTextChars)
        s.truncate(kMaxTextChars);
    return s;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const char *v = d->value(section, key);
    if (!v)
        return def;
    int out = 0;
    return parseInteger(ReadString(section, key, QString()), out) ? out : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the value and start a line of its own.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    if (d->ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), utf8(v).c_str()) < 0)
        throw ProfileWriteError(("Unable to write to " + d->path).toStdString());
    if (d->updating == 0)
        d->save();
}

void TIniFile::BeginUpdate()
{
    ++d->updating;
}

void TIniFile::EndUpdate()
{
    if (d->updating > 0 && --d->updating == 0)
        d->save();
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace platform

// Settings file reader: any bytes as Orlik.ini read with defaults, never crash.
#include "FuzzCommon.h"
#include "ProfileFile.h"

#include <cstdlib>

namespace {
// Path of the settings file rewritten for every input; it is set once in init.
std::string g_path;
}

void orlikFuzzInit(int *, char ***)
{
    g_path = fuzz::tempPath("_Orlik.ini");
}

std::vector<std::string> orlikFuzzSeeds()
{
    // Seeds cover CRLF and LF lines, hex-like numbers, comments, an unclosed section, non-UTF-8
    // bytes and a byte-order mark.
    return {"[Obraz]\r\nLeft=10\r\nTop=20\r\n[Okno1]\r\nKolor=-2147483647\r\n[Font1]\r\nFontName=Arial\r\n"
            "FontSize=12\r\nFontStyle=3\r\n[Plik]\r\nNazwa=C:\\lekcje\\zerowa.db\r\nRepetuj=1\r\nSpin=0x10\r\n",
            "[Plik]\nSpin=$FF\nOd_Tylu=-0\n", "[a]\n;c\nk = v\n[b\nx=\xB3\xF3\n", "\xEF\xBB\xBF[Plik]\nNazwa=<<<X\nX\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An input that cannot be written to the file is skipped.
    if (!fuzz::writeBytes(g_path, data, size))
        return 0;
    platform::TIniFile ini(QString::fromStdString(g_path));
    // The empty section and key exercise lookups by empty names.
    static const char *const keys[][2] = {{"Obraz", "Left"}, {"Okno1", "Kolor"}, {"Font1", "FontName"},
                                          {"Font1", "FontSize"}, {"Plik", "Nazwa"}, {"Plik", "Spin"},
                                          {"Plik", "Repetuj"}, {"a", "k"}, {"", ""}};
    for (const auto &k : keys) {
        // A value longer than 2047 characters aborts; reads must stay under that bound.
        if (ini.ReadString(k[0], k[1], QString()).size() > 2047)
            std::abort();
        (void)ini.ReadInteger(k[0], k[1], 4);
        (void)ini.ReadBool(k[0], k[1], false);
    }
    // Writing goes to disk each time; one input in 256 is enough for it.
    if (size < 4096 && size > 0 && data[0] == 0x5A) {
        try {
            // Only the first 64 bytes are written, as Latin-1. A ProfileWriteError is accepted,
            // and a successful write is read back from a fresh reader.
            ini.WriteString("Plik", "Nazwa", QString::fromLatin1(reinterpret_cast<const char *>(data),
                                                                   qsizetype(std::min<std::size_t>(size, 64))));
            platform::TIniFile again(QString::fromStdString(g_path));
            (void)again.ReadString("Plik", "Nazwa", QString());
        } catch (const platform::ProfileWriteError &) {
        }
    }
    return 0;
}

// Table reader of the lesson tool: any bytes, either encoding and any separator, give
// rows or a Polish DataError naming what is wrong; never a crash. Collecting row errors
// (a trial import) reads the same rows as stopping at the first, when there is none.
#include "FuzzCommon.h"
#include "Errors.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

void orlikFuzzInit(int *, char ***) {}

// The tables in fuzz/corpus/table, each behind the byte that chooses how it is read
// (see below).
std::vector<std::string> orlikFuzzSeeds()
{
    std::vector<std::string> seeds;
    const QDir dir(QStringLiteral(ORLIK_TABLE_CORPUS));
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::string bytes = file.readAll().toStdString();
        const char how = f.suffix() == u"tsv" ? '\x02' : f.fileName().contains(u"cp1250") ? '\x04' : '\x00';
        seeds.push_back(how + bytes);
    }
    seeds.push_back(std::string("\x00", 1) + "lp;fraza1\r\n\"a\"b;c\r\n1;\"x\n");
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Byte 0: bit 2 the encoding, bits 0-1 the separator (chosen as for .csv, ',', tab, ';').
    const lekcja::TableEncoding enc = (data[0] & 4) ? lekcja::TableEncoding::Cp1250 : lekcja::TableEncoding::Utf8;
    static const QChar separators[] = {QChar(), QChar(u','), QChar(u'\t'), QChar(u';')};
    const QChar sep = separators[data[0] & 3];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    bool firstOk = false;
    lekcja::Table first;
    try {
        first = lekcja::parseTable(bytes, enc, sep);
        firstOk = true;
    } catch (const lekcja::ToolError &e) {
        if (e.message().isEmpty())
            std::abort();
    }
    lekcja::RowErrors errors;
    try {
        const lekcja::Table all = lekcja::parseTable(bytes, enc, sep, &errors);
        int previous = 1;
        for (const lekcja::TableRow &r : all.rows) {
            if (r.row <= previous)
                std::abort();
            previous = r.row;
            for (const QString &c : r.cells)
                if (c.contains(QChar(0)))
                    std::abort();
        }
        for (const QString &e : errors)
            if (!e.startsWith(QStringLiteral("wiersz ")))
                std::abort();
        if (firstOk && (!errors.empty() || all.rows.size() != first.rows.size()))
            std::abort();
        if (!firstOk && errors.empty())
            std::abort();   // the same bytes cannot both fail and pass
    } catch (const lekcja::ToolError &e) {
        if (e.message().isEmpty() || firstOk)
            std::abort();
    }
    return 0;
}

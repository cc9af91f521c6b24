/*
 * Turns delimited text files into lesson tables and lesson-identity rows. Bytes are first decoded,
 * either from Windows-1250 through platform::fromAnsi or as UTF-8 that must validate strictly. The
 * separator comes from the file extension or, for .csv, from counting separators in the header
 * line. RecordSplitter then cuts the text into numbered records while honouring quotes. The first
 * non-blank record maps header names to Column values through the kNames aliases, and each later
 * record becomes a TableRow. Faults raise DataError naming the record, but when a RowErrors list
 * is passed, a faulty data row is noted there and left out instead.
 */
#include "Table.h"

#include "Errors.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <set>

namespace lekcja {

namespace {

// One accepted header spelling and the column it selects; several spellings can lead to the same
// Column.
struct Name {
    const char16_t *text;
    Column column;
};

// Matched by columnFromName after trimming and lowercasing, so each entry must be lowercase; e.g.
// "ID" in a header matches "id". acceptedColumnNames lists the entries in this order.
const Name kNames[] = {
    {u"lp", Column::Lp},
    {u"fraza1", Column::Phrase1},   {u"phrase1", Column::Phrase1},
    {u"fraza2", Column::Phrase2},   {u"phrase2", Column::Phrase2},
    {u"obraz", Column::Picture},    {u"picture", Column::Picture},
    {u"dzwiek1", Column::Sound1},   {u"dźwięk1", Column::Sound1}, {u"sound1", Column::Sound1},
    {u"dzwiek2", Column::Sound2},   {u"dźwięk2", Column::Sound2}, {u"sound2", Column::Sound2},
    {u"znak1", Column::Mark1},      {u"mark1", Column::Mark1},
    {u"znak2", Column::Mark2},      {u"mark2", Column::Mark2},
    {u"id", Column::Id},            {u"muzyk1", Column::Stored1}, {u"muzyk2", Column::Stored2},
    {u"null", Column::Nulls},
};

// Offset of the first byte that is not part of well-formed UTF-8, or -1.
qsizetype firstBadUtf8(const QByteArray &b)
{
    // Unsigned bytes make the bit-mask tests below independent of whether char is signed.
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A lone continuation byte (10xxxxxx) or a lead byte of five or more bytes ends up
            // here.
            return i;
        }
        // A sequence cut off by the end of the data is bad at its lead byte.
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Indexed by sequence length, this rejects overlong forms. For example, C0 80 decodes to
        // 0, which is below 0x80 for length 2, and ED A0 80 decodes to 0xD800, which falls in the
        // surrogate range.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return -1;
}

QString decodeTable(const QByteArray &bytes, TableEncoding encoding)
{
    if (encoding == TableEncoding::Cp1250)
        return platform::fromAnsi(bytes);
    // The three-byte prefix checked next is dropped before validation, so it neither shifts the
    // reported offset nor appears in the text.
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const qsizetype bad = firstBadUtf8(body);
    if (bad >= 0) {
        // The line is one more than the newlines before the bad byte, so a bad byte on the third
        // line gives 1 + 2 = 3.
        const int line = 1 + int(body.left(bad).count('\n'));
        throw DataError(QStringLiteral("tabela nie jest zapisana w UTF-8 (niepoprawny bajt w linii %1); "
                                       "tabelę zapisaną w Windows-1250 wczytaj z opcją --kodowanie cp1250")
                            .arg(line));
    }
    return QString::fromUtf8(body);
}

// True for an empty list too; a line holding only separators or spaces counts as blank.
bool blank(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

std::optional<Column> columnFromName(const QString &name)
{
    // Trimming lets header cells carry stray spaces, e.g. " Fraza1 " finds Phrase1.
    const QString key = name.trimmed().toLower();
    for (const Name &n : kNames)
        if (key == QString::fromUtf16(n.text))
            return n.column;
    return std::nullopt;
}

// Gives one spelling per Column, which is not always the one a header used. For example, "phrase1"
// and "dzwiek1" map back to "fraza1" and "dźwięk1".
QString columnHeader(Column c)
{
    switch (c) {
    case Column::Lp: return QStringLiteral("lp");
    case Column::Phrase1: return QStringLiteral("fraza1");
    case Column::Phrase2: return QStringLiteral("fraza2");
    case Column::Picture: return QStringLiteral("obraz");
    case Column::Sound1: return QStringLiteral("dźwięk1");
    case Column::Sound2: return QStringLiteral("dźwięk2");
    case Column::Mark1: return QStringLiteral("znak1");
    case Column::Mark2: return QStringLiteral("znak2");
    case Column::Id: return QStringLiteral("ID");
    case Column::Stored1: return QStringLiteral("muzyk1");
    case Column::Stored2: return QStringLiteral("muzyk2");
    case Column::Nulls: return QStringLiteral("NULL");
    }
    return QString();
}

QString acceptedColumnNames()
{
    QStringList names;
    for (const Name &n : kNames)
        names << QString::fromUtf16(n.text);
    return names.join(QStringLiteral(", "));
}

// Only the extension chooses tab. For .csv, the quote-aware count runs up to the first line break
// outside quotes, so a line break inside a quoted header name does not stop it. Example: a;b,c;d
// has 2 semicolons against 1 comma, giving ';'. A tie, including none of either, gives ','. Any
// other extension throws UsageError before the text is looked at.
QChar separatorFor(const QString &path, const QString &headerText)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"tsv" || suffix == u"txt")
        return u'\t';
    if (suffix != u"csv")
        throw UsageError(QStringLiteral("nieznany rodzaj tabeli „%1”: podaj plik .csv, .tsv albo .txt")
                             .arg(QFileInfo(path).fileName()));
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : headerText) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

namespace {

// Delimited text split into records, one character at a time.
class RecordSplitter {
public:
    // FText is kept by reference, so the text must outlive the splitter. Row numbers count records
    // from 1, and a line break inside quotes does not advance them.
    RecordSplitter(const QString &text, QChar sep, RowErrors *rowErrors)
        : FText(text), FSep(sep), FRowErrors(rowErrors)
    {
        FRec.row = 1;
    }
    std::vector<RawRecord> split();

private:
    void endField()
    {
        FRec.fields << FField;
        FField.clear();
        FFieldStarted = false;
        FClosedQuote = false;
    }
    // The next record's number is taken before FRec is moved from. Blank lines still become
    // records, so later row numbers stay aligned with the records.
    void endRecord()
    {
        endField();
        const int next = FRec.row + 1;
        FOut.push_back(std::move(FRec));
        FRec = RawRecord();
        FRec.row = next;
    }
    qsizetype quoted(qsizetype i);
    void refuseTextAfterQuote();

    const QString &FText;
    const QChar FSep;
    RowErrors *const FRowErrors;
    std::vector<RawRecord> FOut;
    RawRecord FRec;
    QString FField;
    bool FInQuotes = false;
    bool FFieldStarted = false;   // something (even a quote) was read for this field
    bool FClosedQuote = false;    // the field's closing quote was just read
    // The record in which the still-open quote began, so an unclosed quote is reported where it
    // started rather than at the end of the text.
    int FQuoteRow = 0;
    std::set<int> FFaultyRows;    // rows already named in rowErrors
};

// One character inside quotes at i; returns the last index it used.
qsizetype RecordSplitter::quoted(qsizetype i)
{
    const QChar c = FText.at(i);
    if (c != u'"') {
        FField += c;
    } else if (i + 1 < FText.size() && FText.at(i + 1) == u'"') {
        FField += u'"';
        ++i;
    } else {
        FInQuotes = false;
        FClosedQuote = true;
    }
    return i;
}

// "abc"def: what was meant is unclear, so nothing is guessed.
void RecordSplitter::refuseTextAfterQuote()
{
    const DataError e = rowError(FRec.row, QStringLiteral("pole %1 kończy się cudzysłowem, a po nim jest jeszcze "
                                                          "tekst (np. \"abc\"def); cudzysłów wewnątrz pola "
                                                          "zapisz podwojony w polu ujętym w cudzysłowy")
                                               .arg(FRec.fields.size() + 1));
    // Without a list the row's error ends splitting at once. With a list, each row is named only
    // once however many fields fail, and splitting goes on with the flag cleared.
    if (!FRowErrors)
        throw e;
    if (FFaultyRows.insert(FRec.row).second)
        FRowErrors->push_back(e.message());
    FClosedQuote = false;
}

std::vector<RawRecord> RecordSplitter::split()
{
    const qsizetype n = FText.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (FInQuotes) {
            i = quoted(i);
            continue;
        }
        const QChar c = FText.at(i);
        // After a closing quote only the separator or a line break may follow; anything else makes
        // the row faulty, yet the character is still kept in the field below.
        if (FClosedQuote && c != FSep && c != u'\r' && c != u'\n')
            refuseTextAfterQuote();
        // A quote opens quoting only as the field's first character; in ab"c it is kept as
        // ordinary text.
        if (c == u'"' && !FFieldStarted) {
            FInQuotes = true;
            FFieldStarted = true;
            FQuoteRow = FRec.row;
        } else if (c == FSep) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line break, while a lone CR or LF also ends a record.
            if (c == u'\r' && i + 1 < n && FText.at(i + 1) == u'\n')
                ++i;
            endRecord();
        } else {
            FField += c;
            FFieldStarted = true;
        }
    }
    // This is raised even when a RowErrors list was given, since the rest of the text cannot be
    // split reliably.
    if (FInQuotes)
        throw rowError(FQuoteRow, QStringLiteral("cudzysłów otwarty w tym wierszu nie został zamknięty"));
    // A last line without a line break still counts; a final line break adds no row.
    if (FFieldStarted || !FField.isEmpty() || !FRec.fields.isEmpty())
        endRecord();
    // Faulty rows are removed only once the whole text is split, so the row numbers of the other
    // records stay as counted.
    if (!FFaultyRows.empty()) {
        // A faulty row is left out; the others are still read.
        std::erase_if(FOut, [&](const RawRecord &r) { return FFaultyRows.count(r.row) > 0; });
    }
    return std::move(FOut);
}

// The header row: the column of each cell, marked present in the table.
struct Header {
    QStringList names;
    std::vector<int> columnOf;
};

// Fills table.present as it goes, and a column seen twice is refused. "Fraza1" with "fraza1" is
// reported as the same name twice, while "fraza1" with "phrase1" is reported as one name repeating
// another. Every header fault throws, whether or not row errors are collected.
Header readHeader(const RawRecord &header, Table &table)
{
    Header h;
    h.names = header.fields;
    // Trailing empty names are dropped, so lp,fraza1,, gives two columns. An empty name before a
    // real one still throws below.
    QStringList &names = h.names;
    // Spreadsheets often add empty cells at the end of a row.
    while (!names.isEmpty() && names.last().trimmed().isEmpty())
        names.removeLast();
    h.columnOf.assign(static_cast<std::size_t>(names.size()), -1);
    // The spelling each column was first seen under, indexed like present, used to word the
    // duplicate and conflict messages.
    std::array<QString, kColumnCount> seenAs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        if (name.contains(QChar(0)))
            throw rowError(header.row, QStringLiteral("kolumna %1 nagłówka zawiera bajt NUL").arg(i + 1));
        if (name.isEmpty())
            throw rowError(header.row, QStringLiteral("kolumna %1 nagłówka nie ma nazwy (dozwolone: %2)")
                                           .arg(i + 1)
                                           .arg(acceptedColumnNames()));
        const std::optional<Column> c = columnFromName(name);
        if (!c)
            throw rowError(header.row, QStringLiteral("nieznana kolumna „%1” (dozwolone: %2)")
                                           .arg(name, acceptedColumnNames()));
        const int k = static_cast<int>(*c);
        if (table.present[k]) {
            const QString how = seenAs[k].compare(name, Qt::CaseInsensitive) == 0
                                    ? QStringLiteral("kolumna „%1” występuje w nagłówku dwa razy").arg(name)
                                    : QStringLiteral("kolumna „%1” powtarza kolumnę „%2”").arg(name, seenAs[k]);
            throw rowError(header.row, how);
        }
        table.present[k] = true;
        seenAs[k] = name;
        // columnOf maps a cell's position to its Column number; readRow relies on it for every
        // cell within names.
        h.columnOf[static_cast<std::size_t>(i)] = k;
    }
    // A stored name and a sound file for the same phrase would contradict each other.
    for (const auto &[file, stored] : {std::pair{Column::Sound1, Column::Stored1}, std::pair{Column::Sound2, Column::Stored2}})
        if (table.has(file) && table.has(stored))
            throw rowError(header.row, QStringLiteral("kolumna „%1” (nazwa zapisana w lekcji) i kolumna „%2” (plik "
                                                      "dźwięku) nie mogą wystąpić razem")
                                           .arg(seenAs[int(stored)], seenAs[int(file)]));
    return h;
}

// A record's cells in their columns; throws DataError naming the row.
TableRow readRow(const RawRecord &rec, const Header &h)
{
    TableRow row;
    row.row = rec.row;
    for (qsizetype i = 0; i < rec.fields.size(); ++i) {
        // Cells past the header are allowed only when blank, which tolerates trailing separators.
        // A row shorter than the header leaves its remaining cells default.
        if (i >= h.names.size()) {
            if (!rec.fields.at(i).trimmed().isEmpty())
                throw rowError(rec.row, QStringLiteral("wiersz ma %1 komórek, a nagłówek nazywa tylko %2 kolumn")
                                            .arg(rec.fields.size())
                                            .arg(h.names.size()));
            continue;
        }
        // A lesson would keep it, but every program shows the text only up to it.
        if (rec.fields.at(i).contains(QChar(0)))
            throw rowError(rec.row, QStringLiteral("kolumna „%1”: komórka zawiera bajt NUL (znak o kodzie 0), "
                                                   "którego nie zapisuje się w lekcji")
                                        .arg(h.names.at(i).trimmed()));
        row.cells[static_cast<std::size_t>(h.columnOf[static_cast<std::size_t>(i)])] = rec.fields.at(i);
    }
    return row;
}

} // namespace

std::vector<RawRecord> splitRecords(const QString &text, QChar sep, RowErrors *rowErrors)
{
    return RecordSplitter(text, sep, rowErrors).split();
}

Table parseTable(const QByteArray &bytes, TableEncoding encoding, QChar separator, RowErrors *rowErrors)
{
    const QString text = decodeTable(bytes, encoding);
    // A null separator means it is inferred from the header line, as for a .csv file.
    if (separator.isNull())
        separator = separatorFor(QStringLiteral("tabela.csv"), text);
    std::vector<RawRecord> records = splitRecords(text, separator, rowErrors);

    Table table;
    std::size_t first = 0;
    // Leading blank records are skipped, so the header is the first record with any text.
    while (first < records.size() && blank(records[first].fields))
        ++first;
    if (first == records.size())
        throw DataError(QStringLiteral("tabela jest pusta: pierwszy wiersz musi nazywać kolumny (%1)")
                            .arg(acceptedColumnNames()));
    const Header header = readHeader(records[first], table);
    for (std::size_t r = first + 1; r < records.size(); ++r) {
        if (blank(records[r].fields))
            continue;
        // Only row-level DataError is caught here; without a list the first bad row aborts the
        // whole parse.
        try {
            table.rows.push_back(readRow(records[r], header));
        } catch (const DataError &e) {
            if (!rowErrors)
                throw;
            rowErrors->push_back(e.message());
        }
    }
    return table;
}

namespace {

// The bytes of a file that must be a regular file; throws DataError saying what it is.
QByteArray readRegularFile(const QString &path)
{
    QFile f(path);
    const QFileInfo info(path);
    // A missing path passes this test and fails at open, with the system's reason in the message.
    if (info.exists() && !info.isFile())
        throw DataError(QStringLiteral("„%1” nie jest zwykłym plikiem").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("nie można odczytać pliku „%1”: %2").arg(path, f.errorString()));
    return f.readAll();
}

// Returns, for each identity column, the header cell that holds it, or -1. Names compare
// case-insensitively. Only a blank last cell is skipped; a blank cell elsewhere matches no name
// and throws. Example: ID2;kod1;kod2;lekcja; gives {0,1,2,3,-1}.
std::array<int, kIdentityColumnCount> identityHeader(const RawRecord &header, const QString &file)
{
    std::array<int, kIdentityColumnCount> at;
    at.fill(-1);
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const QString name = header.fields.at(i).trimmed();
        if (name.isEmpty() && i == header.fields.size() - 1)
            break;   // a spreadsheet's empty last cell
        int c = 0;
        while (c < kIdentityColumnCount &&
               name.compare(identityColumnHeader(IdentityColumn(c)), Qt::CaseInsensitive) != 0)
            ++c;
        if (c == kIdentityColumnCount || at[std::size_t(c)] >= 0)
            throw DataError(QStringLiteral("„%1”, wiersz %2: kolumna „%3” nie jest kolumną tożsamości lekcji albo "
                                           "się powtarza (dozwolone: ID2, kod1, kod2, lekcja, NULL)")
                                .arg(file)
                                .arg(header.row)
                                .arg(name));
        at[std::size_t(c)] = int(i);
    }
    // Every identity column before Nulls is required; NULL may be absent.
    for (int c = 0; c < int(IdentityColumn::Nulls); ++c)
        if (at[std::size_t(c)] < 0)
            throw DataError(QStringLiteral("„%1”, wiersz %2: brak kolumny „%3”")
                                .arg(file)
                                .arg(header.row)
                                .arg(identityColumnHeader(IdentityColumn(c))));
    return at;
}

} // namespace

QString identityColumnHeader(IdentityColumn c)
{
    // The order must follow IdentityColumn, since the enum value is the index.
    static const char *const kNames[kIdentityColumnCount] = {"ID2", "kod1", "kod2", "lekcja", "NULL"};
    return QString::fromLatin1(kNames[int(c)]);
}

std::vector<IdentityFileRow> readIdentityFile(const QString &path, TableEncoding encoding)
{
    const QString text = decodeTable(readRegularFile(path), encoding);
    const QString file = QFileInfo(path).fileName();
    std::vector<RawRecord> records;
    try {
        // The fixed .csv name makes the separator come from the header line; any split error is
        // rethrown with the file name in front.
        records = splitRecords(text, separatorFor(QStringLiteral("autor.csv"), text));
    } catch (const DataError &e) {
        throw DataError(QStringLiteral("„%1”, %2").arg(file, e.message()));
    }
    // Blank records are dropped from anywhere, yet each row keeps its original record number.
    std::erase_if(records, [](const RawRecord &r) { return blank(r.fields); });
    if (records.empty())
        throw DataError(QStringLiteral("„%1” jest pusty: pierwszy wiersz musi nazywać kolumny ID2, kod1, kod2, lekcja")
                            .arg(file));
    const std::array<int, kIdentityColumnCount> at = identityHeader(records.front(), file);
    std::vector<IdentityFileRow> rows;
    for (std::size_t r = 1; r < records.size(); ++r) {
        IdentityFileRow row;
        row.row = records[r].row;
        for (int c = 0; c < kIdentityColumnCount; ++c) {
            const int i = at[std::size_t(c)];
            // Missing cells stay empty and cells beyond the header are ignored, so short or long
            // rows are not errors here.
            if (i >= 0 && i < records[r].fields.size())
                row.cells[std::size_t(c)] = records[r].fields.at(i);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Table readTable(const QString &path, TableEncoding encoding, RowErrors *rowErrors)
{
    QFile f(path);
    const QFileInfo info(path);
    // The checks run in order: a directory, any other non-regular file, then a missing file, each
    // with its own message.
    if (info.isDir())
        throw DataError(QStringLiteral("„%1” jest katalogiem, a nie plikiem tabeli").arg(path));
    if (info.exists() && !info.isFile())
        throw DataError(QStringLiteral("„%1” nie jest zwykłym plikiem, więc nie jest tabelą").arg(path));
    if (!info.isFile())
        throw DataError(QStringLiteral("nie ma pliku tabeli „%1”").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("nie można odczytać tabeli „%1”: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // The separator is decided on the header, once the text is decoded.
    const QString text = decodeTable(bytes, encoding);
    // The extension, read from the real path, decides the separator, so an unknown suffix throws
    // UsageError before any row is parsed.
    return parseTable(bytes, encoding, separatorFor(path, text), rowErrors);
}

} // namespace lekcja

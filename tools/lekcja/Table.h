#pragma once
// A table of records as teachers keep them: CSV (comma or semicolon) or tab-separated,
// UTF-8 or Windows-1250, first row naming the columns.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace lekcja {

// Id, Stored1, Stored2 and Nulls carry a lesson's stored values as an export writes
// them: the record ID, the sound names as stored (muzyk1, muzyk2) and the list of the
// record's columns that hold NULL.
enum class Column { Lp, Phrase1, Phrase2, Picture, Sound1, Sound2, Mark1, Mark2, Id, Stored1, Stored2, Nulls };
inline constexpr int kColumnCount = 12;

enum class TableEncoding { Utf8, Cp1250 };

// The column a header name stands for (Polish or English, any case), or none.
std::optional<Column> columnFromName(const QString &name);
// The Polish header name an export writes for a column.
QString columnHeader(Column c);
// Every accepted name, for messages and help.
QString acceptedColumnNames();

struct TableRow {
    int row = 0;   // as a spreadsheet numbers it: the header is row 1
    std::array<QString, kColumnCount> cells;
};

struct Table {
    std::array<bool, kColumnCount> present{};
    std::vector<TableRow> rows;   // blank rows left out
    bool has(Column c) const { return present[static_cast<int>(c)]; }
    // A copy of a lesson, as an export writes it: the table names the record IDs.
    bool stored() const { return has(Column::Id); }
};

// Where row errors go while a table is read: nullptr throws the first one; a list
// collects every faulty row (which is then left out) and reading goes on.
using RowErrors = std::vector<QString>;

// The field separator of a table file: tab for .tsv and .txt, and for .csv the more
// frequent of ',' and ';' in the header row (a tie gives ','). Throws UsageError for
// other extensions.
QChar separatorFor(const QString &path, const QString &headerText);

// Reads the file; throws DataError naming the row or the column at fault.
Table readTable(const QString &path, TableEncoding encoding, RowErrors *rowErrors = nullptr);
// The same on bytes already read (separator decided as for a .csv when 0).
Table parseTable(const QByteArray &bytes, TableEncoding encoding, QChar separator, RowErrors *rowErrors = nullptr);

// The identity rows of a lesson (table autor), as an export writes them beside its
// table: a file of this name in the table's folder, UTF-8 (or as the table), ';' or ',',
// the header naming the columns below in any order, NULL optional.
inline constexpr char kIdentityFileName[] = "autor.csv";
enum class IdentityColumn { Id2, Kod1, Kod2, Lekcja, Nulls };
inline constexpr int kIdentityColumnCount = 5;
QString identityColumnHeader(IdentityColumn c);
struct IdentityFileRow {
    int row = 0;   // as a spreadsheet numbers it: the header is row 1
    std::array<QString, kIdentityColumnCount> cells;
};
// Throws DataError naming the file and the row.
std::vector<IdentityFileRow> readIdentityFile(const QString &path, TableEncoding encoding);

// Splits delimited text into records of fields: quoted fields may hold the separator,
// doubled quotes and line breaks. Each record carries its spreadsheet row number.
struct RawRecord {
    int row = 0;
    QStringList fields;
};
// A quote closing a quoted field must end the field: "abc"def is refused, naming the
// row and the field's number.
std::vector<RawRecord> splitRecords(const QString &text, QChar separator, RowErrors *rowErrors = nullptr);

} // namespace lekcja

#include "LessonRead.h"

#include "LessonFormat.h"
#include "MemoryStream.h"
#include "SQLite3.h"
#include "SQLiteTable3.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace lesson {

namespace {

constexpr const char *kListNames[kListColumnCount] = {"ID", "lp", "werset1", "werset2",
                                                      "muzyk1", "muzyk2", "znak1", "znak2"};

std::string bytesOf(ISQLiteTable &t, int index)
{
    return t.FieldIsNull(std::uint32_t(index)) ? std::string() : t.Fields(std::uint32_t(index));
}

IdentityRow identityOf(ISQLiteTable &t)
{
    return {t.FieldByName("ID2"), t.FieldByName("kod1"), t.FieldByName("kod2"),
            t.FieldByName("lekcja")};
}

// How the layer reads a column of this declared type (see TSQLiteTable): as an integer,
// as text, or otherwise (numbers, blobs, an undeclared column).
enum class Reads { Integer, Text, Other };
Reads readsAs(const char *decl)
{
    if (!decl)
        return Reads::Other;
    const std::string d(decl);
    if (d == "INTEGER" || d == "BOOLEAN")
        return Reads::Integer;
    if (d == "NUMERIC" || d == "FLOAT" || d == "DOUBLE" || d == "REAL" || d == "BLOB")
        return Reads::Other;
    return Reads::Text;
}

// With mustExist, a lesson without autor raises the layer's error as the query does.
IdentityTable identityTable(ISQLiteDatabase &db, bool mustExist)
{
    IdentityTable table;
    table.exists = mustExist || db.TableExists("autor");
    if (!table.exists)
        return table;
    ISQLiteTablePtr t = db.GetTable(kIdentityQuery);
    table.rows = t->RowCount();
    if (table.rows > 0) {
        t->MoveFirst();
        table.first = identityOf(*t);
    }
    return table;
}

} // namespace

std::string_view ListRows::storedCell(int row, ListColumn c) const
{
    const std::size_t i = std::size_t(row) * kListColumnCount + std::size_t(c);
    const std::uint32_t begin = i == 0 ? 0 : FEnds[i - 1];
    return std::string_view(FText.data() + begin, FEnds[i] - begin);
}

std::int64_t ListRows::id(int row) const
{
    const std::string_view v = cell(row, ListColumn::ID);
    std::int64_t n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

void ListRows::sortByLp()
{
    const std::size_t n = std::size_t(size());
    FOrder.clear();
    FOrder.reserve(n);
    for (std::size_t r = 0; r < n; ++r)
        FOrder.push_back(std::uint32_t(r));
    // char_traits<char> compares bytes as unsigned values, as SQLite's binary order does.
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](std::uint32_t a, std::uint32_t b) {
        const bool nullA = FLpNull[a], nullB = FLpNull[b];
        if (nullA || nullB)
            return nullA && !nullB;
        return storedCell(int(a), ListColumn::lp) < storedCell(int(b), ListColumn::lp);
    });
    bool sorted = true;
    for (std::size_t r = 0; r < n && sorted; ++r)
        sorted = FOrder[r] == r;
    if (sorted)
        FOrder = {};   // a lesson kept in lp order needs no order of its own
}

void ListRows::appendRow(const std::string_view (&cells)[kListColumnCount], bool lpNull)
{
    if (!FOrder.empty())
        FOrder.push_back(std::uint32_t(size()));
    FLpNull.push_back(lpNull);
    for (const std::string_view c : cells) {
        if (FText.size() + c.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("list text too large");
        FText.append(c.data(), c.size());
        FEnds.push_back(std::uint32_t(FText.size()));
    }
}

// The list read in table order and put in lp order here: SQLite's own sort of the query
// would hold every row of the result a second time while the list is built. The rows and
// their order are those of the list query; where this cannot be sure of it (a lesson
// whose lp is not plain text in the binary order, or whose autor does not hold exactly
// one row) it declines and the query itself is run.
class ListReader {
public:
    explicit ListReader(TSQLiteDatabase &db) : FDb(db) {}
    // False, having read nothing, when the query must be run instead.
    bool read(ListRows &rows);

private:
    struct Stmt {
        sqlite3_stmt *st = nullptr;
        ~Stmt() { sqlite3_finalize(st); }
    };
    bool prepare(Stmt &s, const char *sql);
    [[noreturn]] void raiseBusy() const;
    bool plainLesson();

    TSQLiteDatabase &FDb;
};

[[noreturn]] void ListReader::raiseBusy() const
{
    // The query's own message, as if it had been run.
    throw ESQLiteException(std::string("Could not prepare SQL statement \"") + kListQuery +
                           "\" : SQLite is Busy");
}

bool ListReader::prepare(Stmt &s, const char *sql)
{
    const int rc = sqlite3_prepare_v2(FDb.Handle(), sql, -1, &s.st, nullptr);
    if (rc == SQLITE_OK && s.st)
        return true;
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        raiseBusy();
    return false;
}

// The list query prepares (so it would run), its record columns read as text but ID, and
// lp compares as plain bytes: a UTF-8 file and no collation of lp's own.
bool ListReader::plainLesson()
{
    Stmt q;
    if (!prepare(q, kListQuery) || sqlite3_column_count(q.st) != kListColumnCount + 4)
        return false;
    for (int c = 0; c < kListColumnCount + 4; ++c) {
        // ID and ID2 are integers, every other listed column text.
        const Reads want = c == 0 || c == kListColumnCount ? Reads::Integer : Reads::Text;
        if (readsAs(sqlite3_column_decltype(q.st, c)) != want)
            return false;
    }
    Stmt e;
    if (!prepare(e, "PRAGMA encoding") || sqlite3_step(e.st) != SQLITE_ROW)
        return false;
    const auto *encoding = reinterpret_cast<const char *>(sqlite3_column_text(e.st, 0));
    if (!encoding || std::string(encoding) != "UTF-8")
        return false;
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(FDb.Handle(), "main", "mowa", "lp", nullptr, &collation,
                                      nullptr, nullptr, nullptr) != SQLITE_OK ||
        !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return false;
    return true;
}

bool ListReader::read(ListRows &rows)
{
    if (!plainLesson())
        return false;
    Stmt r;
    if (!prepare(r, "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, typeof(lp) "
                    "FROM mowa ORDER BY rowid"))
        return false;
    int rc = sqlite3_step(r.st);
    if (rc == SQLITE_BUSY)
        raiseBusy();
    ListRows out;
    if (rc == SQLITE_DONE) {   // no record: the join has no row
        rows = std::move(out);
        return true;
    }
    if (rc != SQLITE_ROW)
        return false;
    // Read while the records' statement keeps its snapshot of the file. The join with
    // one identity row lists each record once, in the table's order where lp is equal.
    Stmt a;
    if (!prepare(a, "SELECT ID2, kod1, kod2, lekcja FROM autor"))
        return false;
    std::string identity[4];
    int identities = 0;
    for (int ra; (ra = sqlite3_step(a.st)) != SQLITE_DONE;) {
        if (ra != SQLITE_ROW || ++identities > 1)
            return false;
        // ID2 reads as an integer column does (its decimal text, NULL as 0), the rest
        // as text up to a zero byte.
        identity[0] = std::to_string(sqlite3_column_int64(a.st, 0));
        for (int c = 1; c < 4; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(a.st, c));
            identity[c] = t ? t : "";
        }
    }
    if (identities != 1)
        return false;
    char idText[24];
    for (; rc != SQLITE_DONE; rc = sqlite3_step(r.st)) {
        if (rc == SQLITE_BUSY)
            raiseBusy();
        if (rc != SQLITE_ROW)
            return false;
        const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(r.st, 8));
        const bool lpNull = type && std::strcmp(type, "null") == 0;
        if (!lpNull && !(type && std::strcmp(type, "text") == 0))
            return false;   // numbers and blobs sort by rules of their own
        std::string_view cells[kListColumnCount];
        std::snprintf(idText, sizeof idText, "%lld", static_cast<long long>(sqlite3_column_int64(r.st, 0)));
        cells[0] = idText;
        for (int c = 1; c < kListColumnCount; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(r.st, c));
            // The layer reads a text up to its first zero byte.
            cells[c] = t ? std::string_view(t) : std::string_view();
            if (c == 1 && t && cells[c].size() != std::size_t(sqlite3_column_bytes(r.st, c)))
                return false;   // SQLite orders an lp by bytes the list does not show
        }
        out.appendRow(cells, lpNull);
    }
    if (!out.empty())
        out.setIdentity({identity[0], identity[1], identity[2], identity[3]});
    out.sortByLp();
    out.FText.shrink_to_fit();
    out.FEnds.shrink_to_fit();
    rows = std::move(out);
    return true;
}

ListRows readList(ISQLiteDatabase &db)
{
    ListRows rows;
    auto *direct = dynamic_cast<TSQLiteDatabase *>(&db);
    if (direct && ListReader(*direct).read(rows))
        return rows;
    if (!direct) {
        ISQLiteTablePtr t = db.GetTable(kListQuery);
        if (t->RowCount() == 0)
            return rows;
        int index[kListColumnCount];
        for (int c = 0; c < kListColumnCount; ++c)
            index[c] = t->FieldIndex(kListNames[c]);
        t->MoveFirst();
        rows.setIdentity(identityOf(*t));
        while (!t->EOF_()) {
            std::string cells[kListColumnCount];
            std::string_view views[kListColumnCount];
            for (int c = 0; c < kListColumnCount; ++c) {
                cells[c] = t->Fields(std::uint32_t(index[c]));
                views[c] = cells[c];
            }
            rows.appendRow(views, t->FieldIsNull(std::uint32_t(index[int(ListColumn::lp)])));
            t->Next();
        }
        return rows;
    }
    // Row by row straight into the list: the query's whole result is never held beside it.
    int index[kListColumnCount];
    std::string scratch[kListColumnCount];
    TSQLiteTable::ForEachRow(*direct, kListQuery, [&](TSQLiteTable &t) {
        if (!rows.FIdentity) {
            for (int c = 0; c < kListColumnCount; ++c)
                index[c] = t.FieldIndex(kListNames[c]);
            rows.setIdentity(identityOf(t));
        }
        std::string_view views[kListColumnCount];
        for (int c = 0; c < kListColumnCount; ++c)
            views[c] = t.FieldView(std::uint32_t(index[c]), scratch[c]);
        rows.appendRow(views, t.FieldIsNull(std::uint32_t(index[int(ListColumn::lp)])));
    });
    // Growth leaves up to half the buffers unused; a list lives as long as its lesson.
    rows.FText.shrink_to_fit();
    rows.FEnds.shrink_to_fit();
    return rows;
}

std::optional<IdentityRow> readIdentity(ISQLiteDatabase &db)
{
    return identityTable(db, true).first;
}

IdentityTable readIdentityTable(ISQLiteDatabase &db)
{
    return identityTable(db, false);
}

std::vector<RecordKey> readRecordOrder(ISQLiteDatabase &db)
{
    ISQLiteTablePtr t = db.GetTable(kRecordOrderQuery);
    std::vector<RecordKey> out;
    out.reserve(std::size_t(t->RowCount()));
    for (t->MoveFirst(); !t->EOF_(); t->Next())
        out.push_back({t->FieldAsInteger(0), bytesOf(*t, 1)});
    return out;
}

namespace {

Record recordOf(ISQLiteTable &t)
{
    Record r;
    r.ID = t.FieldAsInteger(std::uint32_t(t.FieldIndex("ID")));
    std::string *const texts[] = {&r.lp, &r.werset1, &r.werset2, &r.muzyk1,
                                  &r.muzyk2, &r.znak1, &r.znak2};
    for (int c = 1; c < kListColumnCount; ++c)
        *texts[c - 1] = bytesOf(t, t.FieldIndex(kListNames[c]));
    r.picture = t.FieldAsBlobText(std::uint32_t(t.FieldIndex("picture")));
    return r;
}

} // namespace

std::optional<Record> readRecord(ISQLiteDatabase &db, std::int64_t id)
{
    ISQLiteTablePtr t = db.GetTable(selectRecordSql(id));
    if (t->RowCount() == 0)
        return std::nullopt;
    t->MoveFirst();
    return recordOf(*t);
}

Record readRecordRequired(ISQLiteDatabase &db, std::int64_t id)
{
    ISQLiteTablePtr t = db.GetTable(selectRecordSql(id));
    t->MoveFirst();
    // On an empty result the first field read raises the layer's own error.
    return recordOf(*t);
}

std::optional<Record> readFirstRecord(ISQLiteDatabase &db)
{
    ISQLiteTablePtr t = db.GetTable(kFirstRecordQuery);
    if (t->RowCount() == 0)
        return std::nullopt;
    t->MoveFirst();
    return recordOf(*t);
}

bool hasRecords(ISQLiteDatabase &db)
{
    return db.GetTable(kHasRecordsQuery)->Count() > 0;
}

struct PictureReader::Statement {
    TSQLiteDatabase &db;
    sqlite3_stmt *st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

PictureReader::PictureReader(ISQLiteDatabase &db) : FDb(db)
{
    auto *direct = dynamic_cast<TSQLiteDatabase *>(&db);
    if (!direct)
        return;
    auto s = std::make_unique<Statement>(Statement{*direct});
    // Only a column the layer reads as a blob is read here; any other way of reading
    // it is left to the query itself.
    if (sqlite3_prepare_v2(direct->Handle(), "SELECT picture FROM mowa WHERE ID=?", -1, &s->st, nullptr) ==
            SQLITE_OK &&
        s->st && sqlite3_column_decltype(s->st, 0) && std::strcmp(sqlite3_column_decltype(s->st, 0), "BLOB") == 0)
        FSt = std::move(s);
}

PictureReader::~PictureReader() = default;

std::optional<std::string_view> PictureReader::read(std::int64_t id)
{
    if (!FSt) {
        FLast = FDb.GetTable(selectPictureSql(id));
        if (FLast->Count() == 0 || FLast->FieldIsNull(0))
            return std::nullopt;
        const std::string &bytes = FLast->FieldAsBlob(0)->Data();
        return std::string_view(bytes);
    }
    sqlite3_stmt *st = FSt->st;
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, id);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_BUSY)
            throw ESQLiteException("Could not prepare SQL statement \"" + selectPictureSql(id) +
                                   "\" : SQLite is Busy");
        FSt->db.RaiseError("Could not retrieve data", selectPictureSql(id));
    }
    const void *p = sqlite3_column_blob(st, 0);
    const int n = sqlite3_column_bytes(st, 0);
    if (!p || n <= 0)
        return std::nullopt;
    return std::string_view(static_cast<const char *>(p), std::size_t(n));
}

} // namespace lesson

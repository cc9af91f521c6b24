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

namespace {

struct Stmt {
    sqlite3_stmt *st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// Whether a reader can go on: yes, no (the query is run instead), or not now (the file
// is locked, which the query would report).
enum class Plain { Yes, No, Busy };

Plain prepareStmt(sqlite3 *db, Stmt &s, const char *sql)
{
    const int rc = sqlite3_prepare_v2(db, sql, -1, &s.st, nullptr);
    if (rc == SQLITE_OK && s.st)
        return Plain::Yes;
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Plain::Busy : Plain::No;
}

// The list query prepares (so it would run), its record columns read as text but ID, and
// lp compares as plain bytes: a UTF-8 file and no collation of lp's own.
Plain plainLesson(sqlite3 *db)
{
    Stmt q;
    if (const Plain p = prepareStmt(db, q, kListQuery); p != Plain::Yes)
        return p;
    if (sqlite3_column_count(q.st) != kListColumnCount + 4)
        return Plain::No;
    for (int c = 0; c < kListColumnCount + 4; ++c) {
        // ID and ID2 are integers, every other listed column text.
        const Reads want = c == 0 || c == kListColumnCount ? Reads::Integer : Reads::Text;
        if (readsAs(sqlite3_column_decltype(q.st, c)) != want)
            return Plain::No;
    }
    Stmt e;
    if (const Plain p = prepareStmt(db, e, "PRAGMA encoding"); p != Plain::Yes)
        return p;
    if (sqlite3_step(e.st) != SQLITE_ROW)
        return Plain::No;
    const auto *encoding = reinterpret_cast<const char *>(sqlite3_column_text(e.st, 0));
    if (!encoding || std::string(encoding) != "UTF-8")
        return Plain::No;
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", "mowa", "lp", nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return Plain::No;
    return Plain::Yes;
}

// The identity row as the list reads it when autor holds exactly one (No otherwise).
// Run while the records' statement keeps its snapshot of the file.
Plain readOneIdentity(sqlite3 *db, std::string (&identity)[4])
{
    Stmt a;
    if (const Plain p = prepareStmt(db, a, "SELECT ID2, kod1, kod2, lekcja FROM autor"); p != Plain::Yes)
        return p;
    int identities = 0;
    for (int ra; (ra = sqlite3_step(a.st)) != SQLITE_DONE;) {
        if (ra != SQLITE_ROW || ++identities > 1)
            return Plain::No;
        // ID2 reads as an integer column does (its decimal text, NULL as 0), the rest
        // as text up to a zero byte.
        identity[0] = std::to_string(sqlite3_column_int64(a.st, 0));
        for (int c = 1; c < 4; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(a.st, c));
            identity[c] = t ? t : "";
        }
    }
    return identities == 1 ? Plain::Yes : Plain::No;
}

} // namespace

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
    bool prepare(Stmt &s, const char *sql);
    [[noreturn]] void raiseBusy() const;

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

bool ListReader::read(ListRows &rows)
{
    switch (plainLesson(FDb.Handle())) {
    case Plain::Busy:
        raiseBusy();
    case Plain::No:
        return false;
    case Plain::Yes:
        break;
    }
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
    // The join with one identity row lists each record once, in the table's order where
    // lp is equal.
    std::string identity[4];
    switch (readOneIdentity(FDb.Handle(), identity)) {
    case Plain::Busy:
        raiseBusy();
    case Plain::No:
        return false;
    case Plain::Yes:
        break;
    }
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

std::string_view StudyRecords::storedLp(std::size_t s) const
{
    const std::uint32_t begin = s == 0 ? 0 : FLpEnds[s - 1];
    return std::string_view(FLp.data() + begin, FLpEnds[s] - begin);
}

void StudyRecords::add(std::int64_t id, std::string_view lp)
{
    if (FLp.size() + lp.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("lp text too large");
    FIds.push_back(id);
    FLp.append(lp.data(), lp.size());
    FLpEnds.push_back(std::uint32_t(FLp.size()));
}

// The records read in table order and put in study order here, the list's phrases read
// in the same pass: the order query's sort would hold every record a second time, and a
// second pass would read every record again. Declines, having kept nothing, where the
// order or the list could differ from the queries': a lesson ListReader would not read
// itself, an ID that is not an integer rising in table order (records of equal lp go by
// ID), an lp that is not plain text. Failures too are left to the queries to report.
class StudyReader {
public:
    StudyReader(TSQLiteDatabase &db, bool withList) : FDb(db), FWithList(withList) {}
    bool read(StudyRecords &out);

private:
    static void putInStudyOrder(StudyRecords &rec, std::vector<bool> lpNull);
    TSQLiteDatabase &FDb;
    bool FWithList;
};

void StudyReader::putInStudyOrder(StudyRecords &rec, std::vector<bool> lpNull)
{
    // NULL first, then the bytes as unsigned values (a prefix first), then ID: the order
    // query's order. Compared by a key of the first seven bytes where they differ (lp
    // holds no zero byte, so a shorter one's key is less) and by the whole lp where not.
    const std::uint32_t n = std::uint32_t(rec.FIds.size());
    std::vector<std::uint64_t> keys(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint64_t key = lpNull[i] ? 0 : 1;
        const std::string_view lp = rec.storedLp(i);
        for (std::size_t b = 0; b < 7; ++b)
            key = key << 8 | (b < lp.size() ? static_cast<unsigned char>(lp[b]) : 0u);
        keys[i] = key;
    }
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        const std::string_view la = rec.storedLp(a), lb = rec.storedLp(b);
        return la.size() > 7 || lb.size() > 7 ? la < lb || (la == lb && a < b) : a < b;
    };
    bool sorted = true;
    for (std::uint32_t i = 1; i < n && sorted; ++i)
        sorted = before(i - 1, i);
    if (!sorted) {
        rec.FOrder.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            rec.FOrder[i] = i;
        std::sort(rec.FOrder.begin(), rec.FOrder.end(), before);
    }
}

bool StudyReader::read(StudyRecords &out)
{
    sqlite3 *db = FDb.Handle();
    Stmt r;
    if (plainLesson(db) != Plain::Yes ||
        prepareStmt(db, r,
                    FWithList ? "SELECT ID, lp, werset1, werset2 FROM mowa ORDER BY rowid"
                              : "SELECT ID, lp FROM mowa ORDER BY rowid") != Plain::Yes)
        return false;
    int rc = sqlite3_step(r.st);
    if (rc != SQLITE_ROW)
        return false;   // no record: nothing to gain
    StudyRecords rec;
    if (FWithList) {
        std::string identity[4];
        if (readOneIdentity(db, identity) != Plain::Yes)
            return false;
        rec.FIdentity = IdentityRow{identity[0], identity[1], identity[2], identity[3]};
        rec.FHasList = true;
    }
    std::vector<bool> lpNull;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(r.st)) {
        // The types as stored, asked before any value is read (reading may convert it).
        const int idType = sqlite3_column_type(r.st, 0), lpType = sqlite3_column_type(r.st, 1);
        const std::int64_t id = sqlite3_column_int64(r.st, 0);
        if (idType != SQLITE_INTEGER || (!rec.FIds.empty() && id <= rec.FIds[rec.FIds.size() - 1]))
            return false;
        const bool isNull = lpType == SQLITE_NULL;
        if (!isNull && lpType != SQLITE_TEXT)
            return false;   // numbers and blobs sort by rules of their own
        const auto *lp = reinterpret_cast<const char *>(sqlite3_column_text(r.st, 1));
        const std::size_t lpBytes = std::size_t(sqlite3_column_bytes(r.st, 1));
        if (lp && std::strlen(lp) != lpBytes)
            return false;   // SQLite orders an lp by bytes the order query does not show
        rec.add(id, lp ? std::string_view(lp, lpBytes) : std::string_view());
        lpNull.push_back(isNull);
        for (int c = 2; FWithList && c < 4; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(r.st, c));
            const std::string_view v = t ? std::string_view(t) : std::string_view();   // up to a zero byte
            if (rec.FPhrases.size() + v.size() > std::numeric_limits<std::uint32_t>::max())
                throw std::length_error("list text too large");
            rec.FPhrases.append(v.data(), v.size());
            rec.FPhraseEnds.push_back(std::uint32_t(rec.FPhrases.size()));
        }
    }
    if (rc != SQLITE_DONE)
        return false;
    putInStudyOrder(rec, std::move(lpNull));
    rec.FLp.shrink_to_fit();
    rec.FLpEnds.shrink_to_fit();
    rec.FIds.shrink_to_fit();
    out = std::move(rec);
    return true;
}

StudyRecords readStudyRecords(ISQLiteDatabase &db, bool withList)
{
    StudyRecords out;
    auto *direct = dynamic_cast<TSQLiteDatabase *>(&db);
    if (direct && StudyReader(*direct, withList).read(out))
        return out;
    // The order query as readRecordOrder runs it, each row taken as it is read.
    if (!direct) {
        ISQLiteTablePtr t = db.GetTable(kRecordOrderQuery);
        for (t->MoveFirst(); !t->EOF_(); t->Next())
            out.add(t->FieldAsInteger(0), bytesOf(*t, 1));
        return out;
    }
    std::string scratch;
    TSQLiteTable::ForEachRow(*direct, kRecordOrderQuery, [&](TSQLiteTable &t) {
        out.add(t.FieldAsInteger(0), t.FieldIsNull(1) ? std::string_view() : t.FieldView(1, scratch));
    });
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

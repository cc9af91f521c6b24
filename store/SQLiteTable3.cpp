#include "SQLiteTable3.h"

#include "SQLite3.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

const char *const kBusyDetail = "SQLite is Busy";

std::atomic<std::int32_t> g_defaultBusyTimeout{TSQLiteDatabase::kBusyTimeoutMs};

// A locked file shows up at prepare time when the schema has not been read yet;
// it is the same condition as a busy step and is reported the same way.
bool isBusy(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

unsigned char upperByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    switch (c) {   // Windows-1250 small letters outside the contiguous block
    case 0x9A: return 0x8A;   // š
    case 0x9C: return 0x8C;   // ś
    case 0x9D: return 0x8D;   // ť
    case 0x9E: return 0x8E;   // ž
    case 0x9F: return 0x8F;   // ź
    case 0xB3: return 0xA3;   // ł
    case 0xB9: return 0xA5;   // ą
    case 0xBE: return 0xBC;   // ľ
    case 0xBF: return 0xAF;   // ż
    default: break;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)   // à..ţ, except the division sign
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Finalizes on every path, also when an exception leaves the scope.
struct StmtGuard {
    sqlite3_stmt *st = nullptr;
    ~StmtGuard() { sqlite3_finalize(st); }
};

TColumnKind kindOfDeclType(const char *decl, int firstValueType)
{
    if (!decl)
        return static_cast<TColumnKind>(firstValueType);   // 1..5 as SQLite reports it
    auto is = [decl](const char *word) { return std::strcmp(decl, word) == 0; };
    if (is("INTEGER") || is("BOOLEAN"))
        return ckInteger;
    if (is("NUMERIC") || is("FLOAT") || is("DOUBLE") || is("REAL"))
        return ckNumeric;
    if (is("BLOB"))
        return ckBlob;
    return ckText;
}

std::string formatDouble(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace

std::string UpperCaseName(const std::string &bytes)
{
    std::string out(bytes);
    for (auto &ch : out)
        ch = static_cast<char>(upperByte(static_cast<unsigned char>(ch)));
    return out;
}

// ---------------------------------------------------------------- TSQLiteDatabase

TSQLiteDatabase::TSQLiteDatabase(const std::string &fileNameBytes)
{
    FInTrans = false;
    // The same open as sqlite3_open (read-write, created when missing), without the
    // connection's own locking: the layer is only ever used from one thread.
    const int rc = sqlite3_open_v2(fileNameBytes.c_str(), &FDB,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        if (!FDB)
            throw ESQLiteException("Failed to open database \"" + fileNameBytes +
                                   "\" : unknown error", rc);
        const std::string msg = "Failed to open database \"" + fileNameBytes + "\" : " +
                                sqlite3_errmsg(FDB);
        const int code = sqlite3_extended_errcode(FDB);
        Close();
        throw ESQLiteException(msg, code);
    }
    // A lesson holds two tables and no view or trigger. Those can only come from
    // outside, and a recursive one never finishes (the viewer would hang on every start,
    // reopening that lesson; the editor on every add): neither is run.
    sqlite3_db_config(FDB, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(FDB, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // The viewer and the editor share lessons: a short lock held by the other program
    // is waited for instead of failing the command.
    sqlite3_busy_timeout(FDB, DefaultBusyTimeout());
    try {
        ExecSQL(kSynchronousPragma);
        ExecSQL("PRAGMA temp_store = MEMORY;");
        // The page cache stays at SQLite's default: a larger one only pays off for a
        // reload in the same connection of a lesson whose record pages all fit in it,
        // and makes every first load fault in fresh cache memory (twice the time of
        // the raw read at 50,000 records with pictures; see bench/list_bench.cpp).
    } catch (...) {
        Close();
        throw;
    }
}

TSQLiteDatabase::~TSQLiteDatabase()
{
    if (InTransaction()) {
        try {
            ExecSQL("ROLLBACK;");
        } catch (...) {
            // Closing the connection below abandons the transaction anyway.
        }
    }
    Close();
}

void TSQLiteDatabase::Close() noexcept
{
    if (FDB) {
        sqlite3_close(FDB);
        FDB = nullptr;
    }
}

// SQLite ends a transaction by itself when a statement in it fails with a full disk or
// an I/O error (also at COMMIT), and a ROLLBACK after that fails: only a transaction the
// connection still holds counts as open, so the next command can begin its own.
bool TSQLiteDatabase::InTransaction() const
{
    return FInTrans && FDB && !sqlite3_get_autocommit(FDB);
}

void TSQLiteDatabase::RaiseError(const std::string &msg, const std::string &sql) const
{
    const int code = sqlite3_extended_errcode(FDB);
    const std::string detail = sqlite3_errcode(FDB) != SQLITE_OK ? sqlite3_errmsg(FDB)
                                                                 : "No message";
    throw ESQLiteException(msg + " \"" + sql + "\" : " + detail,
                           sqlite3_errcode(FDB) != SQLITE_OK ? code : 0);
}

void TSQLiteDatabase::ExecSQL(const std::string &sql)
{
    ExecSQLBound(sql, {});
}

void TSQLiteDatabase::ExecSQLBound(const std::string &sql, const std::vector<std::string> &texts)
{
    StmtGuard g;
    const int rc = sqlite3_prepare_v2(FDB, sql.c_str(), -1, &g.st, nullptr);
    if (rc != SQLITE_OK)
        RaiseError(isBusy(rc) ? "Error executing SQL statement" : "Error executing SQL", sql);
    if (!g.st)
        RaiseError("Could not prepare SQL statement", sql);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (sqlite3_bind_text64(g.st, static_cast<int>(i + 1), texts[i].data(), texts[i].size(),
                                SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
            RaiseError("Error binding parameter to statement", sql);
    }
    if (sqlite3_step(g.st) != SQLITE_DONE)
        RaiseError("Error executing SQL statement", sql);
}

std::shared_ptr<ISQLiteTable> TSQLiteDatabase::GetTable(const std::string &sql)
{
    return std::make_shared<TSQLiteTable>(*this, sql);
}

std::int64_t TSQLiteDatabase::GetTableValue(const std::string &sql)
{
    return GetTable(sql)->FieldAsInteger(0);
}

std::string TSQLiteDatabase::GetTableString(const std::string &sql)
{
    return GetTable(sql)->FieldAsString(0);
}

void TSQLiteDatabase::UpdateBlob(const std::string &sql, TMemoryStream &blob)
{
    if (sql.find('?') == std::string::npos)
        RaiseError("SQL must include a ? parameter", sql);
    StmtGuard g;
    const int rc = sqlite3_prepare_v2(FDB, sql.c_str(), -1, &g.st, nullptr);
    if (rc != SQLITE_OK && isBusy(rc))
        RaiseError("Error executing SQL statement", sql);
    if (rc != SQLITE_OK || !g.st)
        RaiseError("Could not prepare SQL statement", sql);
    const std::int64_t size = blob.Size();
    if (size <= 0)
        throw ESQLiteException("Error getting memory to save blob \"" + sql + "\" : Error");
    std::string buffer(static_cast<size_t>(size), '\0');
    blob.SetPosition(0);
    blob.Read(buffer.data(), size);
    if (sqlite3_bind_blob64(g.st, 1, buffer.data(), buffer.size(), SQLITE_STATIC) != SQLITE_OK)
        RaiseError("Error binding blob to database", sql);
    if (sqlite3_step(g.st) != SQLITE_DONE)
        RaiseError("Error executing SQL statement", sql);
}

void TSQLiteDatabase::BeginTransaction()
{
    if (InTransaction())
        throw ESQLiteException("Transaction already open");
    ExecSQL("BEGIN TRANSACTION;");
    FInTrans = true;
}

void TSQLiteDatabase::Commit()
{
    EndTransaction("COMMIT;");
}

void TSQLiteDatabase::Rollback()
{
    EndTransaction("ROLLBACK;");
}

void TSQLiteDatabase::EndTransaction(const std::string &sql)
{
    try {
        ExecSQL(sql);
    } catch (...) {
        // A failed COMMIT may have ended the transaction (full disk); a busy one has not.
        FInTrans = InTransaction();
        throw;
    }
    FInTrans = false;
}

bool TSQLiteDatabase::TableExists(const std::string &name)
{
    std::string lowered;
    for (char ch : name) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 32);
        lowered += ch;
        if (ch == '\'')
            lowered += '\'';   // a quote inside the name stays part of the name
    }
    const std::string sql =
        "select [sql] from sqlite_master where [type] = 'table' and lower(name) = '" + lowered +
        "' ";
    return GetTable(sql)->Count() > 0;
}

std::int64_t TSQLiteDatabase::GetLastInsertRowID()
{
    return sqlite3_last_insert_rowid(FDB);
}

void TSQLiteDatabase::SetDefaultBusyTimeout(std::int32_t ms)
{
    g_defaultBusyTimeout = ms;
}

std::int32_t TSQLiteDatabase::DefaultBusyTimeout()
{
    return g_defaultBusyTimeout;
}

void TSQLiteDatabase::SetBusyTimeout(std::int32_t ms)
{
    sqlite3_busy_timeout(FDB, ms);
}

std::string TSQLiteDatabase::Version()
{
    return sqlite3_libversion();
}

// ---------------------------------------------------------------- TSQLiteTable

TSQLiteTable::TSQLiteTable(TSQLiteDatabase &db, const std::string &sql)
{
    Run(db, sql, nullptr);
}

void TSQLiteTable::ForEachRow(TSQLiteDatabase &db, const std::string &sql,
                              const std::function<void(TSQLiteTable &)> &onRow)
{
    TSQLiteTable t;
    t.Run(db, sql, &onRow);
}

void TSQLiteTable::Run(TSQLiteDatabase &db, const std::string &sql,
                       const std::function<void(TSQLiteTable &)> *onRow)
{
    StmtGuard g;
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &g.st, nullptr);
    if (rc != SQLITE_OK) {
        if (isBusy(rc))
            throw ESQLiteException("Could not prepare SQL statement \"" + sql + "\" : " +
                                   kBusyDetail, SQLITE_BUSY);
        db.RaiseError("Error executing SQL", sql);
    }
    if (!g.st)
        db.RaiseError("Could not prepare SQL statement", sql);
    for (;;) {
        const int step = sqlite3_step(g.st);
        if (step == SQLITE_DONE)
            break;
        if (step == SQLITE_BUSY)
            throw ESQLiteException("Could not prepare SQL statement \"" + sql + "\" : " +
                                   kBusyDetail, SQLITE_BUSY);
        if (step != SQLITE_ROW)
            db.RaiseError("Could not retrieve data", sql);
        if (++FRowCount == 1 && FColNames.empty()) {
            FColCount = static_cast<std::uint32_t>(sqlite3_column_count(g.st));
            for (std::uint32_t c = 0; c < FColCount; ++c) {
                const char *name = sqlite3_column_name(g.st, static_cast<int>(c));
                FColNames.push_back(UpperCaseName(name ? name : ""));
            }
            for (std::uint32_t c = 0; c < FColCount; ++c)
                FColKinds.push_back(kindOfDeclType(sqlite3_column_decltype(g.st, static_cast<int>(c)),
                                                   sqlite3_column_type(g.st, static_cast<int>(c))));
            FValues.reserve(static_cast<size_t>(FColCount) * 16);
        }
        ReadRow(g.st);
        if (onRow) {
            // The table is that one row while the caller looks at it.
            FRowCount = 1;
            FRow = 0;
            (*onRow)(*this);
            FValues.clear();
            FText.clear();
            FBlobs.clear();
            FRowCount = 0;
        }
    }
    FRow = 0;
}

std::string_view TSQLiteTable::FieldView(std::uint32_t i, std::string &scratch)
{
    const Cell &c = CurrentCell(i);
    if (FColKinds[i] == ckText) {
        if (const TextRef *t = std::get_if<TextRef>(&c))
            return std::string_view(FText.data() + t->offset, t->length);
        return {};
    }
    scratch = Fields(i);
    return scratch;
}

TSQLiteTable::~TSQLiteTable() = default;

void TSQLiteTable::ReadRow(sqlite3_stmt *st)
{
    for (std::uint32_t c = 0; c < FColCount; ++c) {
        const int ci = static_cast<int>(c);
        const std::int32_t kind = FColKinds[c];
        if (kind != ckInteger && kind != ckNumeric && kind != ckBlob) {   // text, and kind 5
            // Only a NULL value reads as no text, so its type is asked only then.
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, ci));
            if (!t && sqlite3_column_type(st, ci) == SQLITE_NULL) {
                FValues.emplace_back(std::monostate{});
                continue;
            }
            const size_t n = t ? std::strlen(t) : 0;   // up to the first zero byte
            FValues.emplace_back(TextRef{FText.size(), n});
            FText.append(t ? t : "", n);
            continue;
        }
        if (sqlite3_column_type(st, ci) == SQLITE_NULL) {
            FValues.emplace_back(std::monostate{});
            continue;
        }
        switch (kind) {
        case ckInteger:
            FValues.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, ci)));
            break;
        case ckNumeric:
            FValues.emplace_back(sqlite3_column_double(st, ci));
            break;
        case ckBlob: {
            const void *p = sqlite3_column_blob(st, ci);
            const int n = sqlite3_column_bytes(st, ci);
            if (n <= 0 || !p) {
                FValues.emplace_back(std::monostate{});   // an empty blob reads like NULL
            } else {
                auto s = std::make_unique<TMemoryStream>(
                    std::string(static_cast<const char *>(p), static_cast<size_t>(n)));
                s->SetPosition(s->Size());
                FBlobs.push_back(std::move(s));
                FValues.emplace_back(BlobRef{FBlobs.size() - 1});
            }
            break;
        }
        default:
            break;   // handled above
        }
    }
}

void TSQLiteTable::CheckColumn(std::uint32_t i) const
{
    if (i >= FColCount)
        throw ESQLiteException("Column index out of range: " + std::to_string(i));
}

const TSQLiteTable::Cell &TSQLiteTable::CurrentCell(std::uint32_t i) const
{
    if (EOF_())
        throw ESQLiteException("Table is at End of File");
    CheckColumn(i);
    return FValues[static_cast<size_t>(FRow) * FColCount + i];
}

TColumnKind TSQLiteTable::ColumnKind(std::uint32_t i) const
{
    CheckColumn(i);
    return static_cast<TColumnKind>(FColKinds[i]);
}

std::string TSQLiteTable::Fields(std::uint32_t i)
{
    CurrentCell(i);
    switch (FColKinds[i]) {
    case ckInteger:
        return std::to_string(FieldAsInteger(i));
    case ckNumeric:
        return formatDouble(FieldAsDouble(i));
    case ckText: {
        const Cell &c = CurrentCell(i);
        if (const TextRef *t = std::get_if<TextRef>(&c))
            return std::string(FText.data() + t->offset, t->length);
        return std::string();
    }
    case ckBlob:
        return FieldAsBlobText(i);
    default:
        return std::string();
    }
}

std::string TSQLiteTable::Columns(std::uint32_t i) const
{
    CheckColumn(i);
    return FColNames[i];
}

int TSQLiteTable::FieldIndex(const std::string &name) const
{
    if (FColNames.empty())
        throw ESQLiteException("Field " + name + " Not found. Empty dataset");
    const std::string upper = UpperCaseName(name);
    for (size_t c = 0; c < FColNames.size(); ++c)
        if (FColNames[c] == upper)
            return static_cast<int>(c);
    throw ESQLiteException("Field not found in dataset: " + name);
}

std::string TSQLiteTable::FieldByName(const std::string &name)
{
    return Fields(static_cast<std::uint32_t>(FieldIndex(name)));
}

std::int32_t TSQLiteTable::CountResult()
{
    if (EOF_())
        return 0;
    const std::string t = Fields(0);
    size_t p = 0;
    while (p < t.size() && t[p] == ' ')
        ++p;
    const size_t start = p;
    if (p < t.size() && (t[p] == '-' || t[p] == '+'))
        ++p;
    const size_t digits = p;
    long long v = 0;
    bool ok = p < t.size();
    for (; ok && p < t.size(); ++p) {
        if (t[p] < '0' || t[p] > '9' || p - digits > 10) {
            ok = false;
            break;
        }
        v = v * 10 + (t[p] - '0');
    }
    if (ok && t[start] == '-')
        v = -v;
    if (!ok || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("\"" + t + "\" is not a valid integer value");
    return static_cast<std::int32_t>(v);
}

std::int64_t TSQLiteTable::FieldAsInteger(std::uint32_t i)
{
    const Cell &c = CurrentCell(i);
    if (std::holds_alternative<std::monostate>(c))
        return 0;
    switch (FColKinds[i]) {
    case ckInteger:
        return std::get<std::int64_t>(c);
    case ckNumeric: {
        // Truncated toward zero, clamped to the 64-bit range.
        const double d = std::get<double>(c);
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    default:
        throw ESQLiteException("Not an integer or numeric field");
    }
}

double TSQLiteTable::FieldAsDouble(std::uint32_t i)
{
    const Cell &c = CurrentCell(i);
    if (std::holds_alternative<std::monostate>(c))
        return 0;
    switch (FColKinds[i]) {
    case ckInteger:
        return static_cast<double>(std::get<std::int64_t>(c));
    case ckNumeric:
        return std::get<double>(c);
    default:
        throw ESQLiteException("Not an integer or numeric field");
    }
}

TMemoryStream *TSQLiteTable::FieldAsBlob(std::uint32_t i)
{
    const Cell &c = CurrentCell(i);
    if (std::holds_alternative<std::monostate>(c))
        return nullptr;
    if (FColKinds[i] != ckBlob)
        throw ESQLiteException("Not a Blob field");
    return FBlobs[std::get<BlobRef>(c).index].get();
}

std::string TSQLiteTable::FieldAsBlobText(std::uint32_t i)
{
    TMemoryStream *s = FieldAsBlob(i);
    if (!s || s->Size() <= 0)
        return std::string();
    std::string out(static_cast<size_t>(s->Size()), '\0');
    s->SetPosition(0);
    s->Read(out.data(), s->Size());
    return out;
}

bool TSQLiteTable::FieldIsNull(std::uint32_t i)
{
    return std::holds_alternative<std::monostate>(CurrentCell(i));
}

std::string TSQLiteTable::FieldAsString(std::uint32_t i)
{
    return FieldIsNull(i) ? std::string() : Fields(i);
}

bool TSQLiteTable::Next()
{
    if (EOF_())
        return false;
    ++FRow;
    return true;
}

bool TSQLiteTable::Previous()
{
    if (FRow == 0)
        return false;
    --FRow;
    return true;
}

bool TSQLiteTable::MoveFirst()
{
    if (FRowCount == 0)
        return false;
    FRow = 0;
    return true;
}

bool TSQLiteTable::MoveLast()
{
    if (FRowCount == 0)
        return false;
    FRow = FRowCount - 1;
    return true;
}

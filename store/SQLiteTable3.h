#pragma once
// The access layer's two classes and its one exception class.
#include "MemoryStream.h"
#include "uSQLite3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Every failure the layer detects; the text is the layer's English message. The code
// is SQLite's extended result code behind it (0 when SQLite reported none), so a
// program can say in its own words what happened.
class ESQLiteException : public std::runtime_error {
public:
    explicit ESQLiteException(const std::string &msg, int code = 0)
        : std::runtime_error(msg), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

// Kinds of result columns; the codes are SQLite's fundamental datatype codes.
enum TColumnKind : std::int32_t {
    ckInteger = 1,
    ckNumeric = 2,
    ckText = 3,
    ckBlob = 4,
    ckNull = 5,
};

// Upper-cases ASCII and Windows-1250 letters byte by byte (column-name lookup).
std::string UpperCaseName(const std::string &bytes);

class TSQLiteDatabase : public ISQLiteDatabase {
public:
    // How long a statement waits for a lock held by another connection (the other
    // program's write) before it fails with the layer's message.
    static constexpr std::int32_t kBusyTimeoutMs = 3000;
    // The wait that connections opened from now on get (kBusyTimeoutMs unless changed).
    // Tests that meet a held lock on purpose shorten it, so they do not sit out the
    // programs' full wait; the programs never change it.
    static void SetDefaultBusyTimeout(std::int32_t ms);
    static std::int32_t DefaultBusyTimeout();
    // Every commit is on disk before it is reported, the removal of its rollback journal
    // included: with less, a power cut soon after brings the journal back and undoes
    // the commit. The rollback journal stays (the old programs open only that).
    static constexpr const char *kSynchronousPragma = "PRAGMA SYNCHRONOUS=EXTRA;";

    // Opens (and, as SQLite does, creates) the file; raises ESQLiteException.
    explicit TSQLiteDatabase(const std::string &fileNameBytes);
    ~TSQLiteDatabase() override;
    TSQLiteDatabase(const TSQLiteDatabase &) = delete;
    TSQLiteDatabase &operator=(const TSQLiteDatabase &) = delete;

    bool InTransaction() const override;
    std::shared_ptr<ISQLiteTable> GetTable(const std::string &sql) override;
    void ExecSQL(const std::string &sql) override;
    std::int64_t GetTableValue(const std::string &sql) override;
    std::string GetTableString(const std::string &sql) override;
    void UpdateBlob(const std::string &sql, TMemoryStream &blob) override;
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool TableExists(const std::string &name) override;
    std::int64_t GetLastInsertRowID() override;
    void SetBusyTimeout(std::int32_t ms) override;
    std::string Version() override;
    void ExecSQLBound(const std::string &sql, const std::vector<std::string> &texts) override;

    // The exception of a failed statement: msg "sql" : SQLite's latest error text.
    [[noreturn]] void RaiseError(const std::string &msg, const std::string &sql) const;
    sqlite3 *Handle() const { return FDB; }

private:
    void Close() noexcept;
    void EndTransaction(const std::string &sql);   // COMMIT or ROLLBACK

    sqlite3 *FDB = nullptr;
    bool FInTrans = false;
};

class TSQLiteTable : public ISQLiteTable {
public:
    // Runs the query to its end and keeps the whole result; raises ESQLiteException.
    TSQLiteTable(TSQLiteDatabase &db, const std::string &sql);
    ~TSQLiteTable() override;
    TSQLiteTable(const TSQLiteTable &) = delete;
    TSQLiteTable &operator=(const TSQLiteTable &) = delete;

    std::string Fields(std::uint32_t i) override;
    bool EOF_() const override { return FRow >= FRowCount; }
    bool BOF() const override { return FRow == 0; }
    std::string Columns(std::uint32_t i) const override;
    std::string FieldByName(const std::string &name) override;
    int FieldIndex(const std::string &name) const override;
    int Count() const override { return static_cast<int>(FRowCount); }
    std::int32_t CountResult() override;
    int ColCount() const override { return static_cast<int>(FColCount); }
    int Row() const override { return static_cast<int>(FRow); }
    int RowCount() const override { return static_cast<int>(FRowCount); }
    std::int64_t FieldAsInteger(std::uint32_t i) override;
    TMemoryStream *FieldAsBlob(std::uint32_t i) override;
    std::string FieldAsBlobText(std::uint32_t i) override;
    bool FieldIsNull(std::uint32_t i) override;
    std::string FieldAsString(std::uint32_t i) override;
    double FieldAsDouble(std::uint32_t i) override;
    bool Next() override;
    bool Previous() override;
    bool MoveFirst() override;
    bool MoveLast() override;

    // The kind of column i (tests and diagnostics).
    TColumnKind ColumnKind(std::uint32_t i) const;

    // Runs the query and hands each row to onRow as it is read, on a table that holds
    // that row alone: a long result is never held whole. Raises as the constructor does.
    static void ForEachRow(TSQLiteDatabase &db, const std::string &sql,
                           const std::function<void(TSQLiteTable &)> &onRow);
    // Fields(i) of the current row; a text column is not copied (the view lasts until
    // the table moves on), other kinds are formatted into scratch.
    std::string_view FieldView(std::uint32_t i, std::string &scratch);

private:
    TSQLiteTable() = default;
    void Run(TSQLiteDatabase &db, const std::string &sql,
             const std::function<void(TSQLiteTable &)> *onRow);

    // A text cell: its bytes live in FText, so a row of texts costs no allocation each.
    struct TextRef {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    // A blob cell: its stream in FBlobs.
    struct BlobRef {
        std::size_t index = 0;
    };
    // No cell (NULL or empty blob), integer, double, text, or a blob. Plain data, so a
    // growing result moves its cells by copying.
    using Cell = std::variant<std::monostate, std::int64_t, double, TextRef, BlobRef>;

    void ReadRow(sqlite3_stmt *st);
    const Cell &CurrentCell(std::uint32_t i) const;   // checks EOF and the index
    void CheckColumn(std::uint32_t i) const;

    std::vector<Cell> FValues;
    std::string FText;   // the bytes of every text cell, one after another
    std::vector<std::unique_ptr<TMemoryStream>> FBlobs;
    std::uint32_t FRowCount = 0;
    std::uint32_t FColCount = 0;
    std::vector<std::string> FColNames;
    std::vector<std::int32_t> FColKinds;
    std::uint32_t FRow = 0;
};

#pragma once
// The two interfaces through which both programs reach their lessons. Text is the
// lesson's own 8-bit bytes (Windows-1250), passed through unconverted.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TMemoryStream;
class ISQLiteTable;

class ISQLiteDatabase {
public:
    virtual ~ISQLiteDatabase() = default;
    virtual bool InTransaction() const = 0;
    virtual std::shared_ptr<ISQLiteTable> GetTable(const std::string &sql) = 0;
    virtual void ExecSQL(const std::string &sql) = 0;
    virtual std::int64_t GetTableValue(const std::string &sql) = 0;
    virtual std::string GetTableString(const std::string &sql) = 0;
    virtual void UpdateBlob(const std::string &sql, TMemoryStream &blob) = 0;
    virtual void BeginTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool TableExists(const std::string &name) = 0;
    virtual std::int64_t GetLastInsertRowID() = 0;
    virtual void SetBusyTimeout(std::int32_t ms) = 0;
    virtual std::string Version() = 0;
    // Runs one statement that yields no rows with each "?" bound, in order, to the
    // bytes of one text (stored as TEXT, unconverted). Values typed by a user travel
    // this way, never inside the SQL text.
    virtual void ExecSQLBound(const std::string &sql, const std::vector<std::string> &texts)
    {
        (void)sql;
        (void)texts;
        throw std::logic_error("ExecSQLBound is not supported by this connection");
    }
};

class ISQLiteTable {
public:
    virtual ~ISQLiteTable() = default;
    virtual std::string Fields(std::uint32_t i) = 0;
    virtual bool EOF_() const = 0;      // EOF is a macro of <cstdio>
    virtual bool BOF() const = 0;
    virtual std::string Columns(std::uint32_t i) const = 0;
    virtual std::string FieldByName(const std::string &name) = 0;
    virtual int FieldIndex(const std::string &name) const = 0;
    virtual int Count() const = 0;
    virtual std::int32_t CountResult() = 0;
    virtual int ColCount() const = 0;
    virtual int Row() const = 0;
    virtual int RowCount() const = 0;
    virtual std::int64_t FieldAsInteger(std::uint32_t i) = 0;
    // The table's own stream, or nullptr for NULL / empty; owned by the table.
    virtual TMemoryStream *FieldAsBlob(std::uint32_t i) = 0;
    virtual std::string FieldAsBlobText(std::uint32_t i) = 0;
    virtual bool FieldIsNull(std::uint32_t i) = 0;
    virtual std::string FieldAsString(std::uint32_t i) = 0;
    virtual double FieldAsDouble(std::uint32_t i) = 0;
    virtual bool Next() = 0;
    virtual bool Previous() = 0;
    virtual bool MoveFirst() = 0;
    virtual bool MoveLast() = 0;
};

using ISQLiteDatabasePtr = std::shared_ptr<ISQLiteDatabase>;
using ISQLiteTablePtr = std::shared_ptr<ISQLiteTable>;

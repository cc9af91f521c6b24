#pragma once
// The two reads both programs make of a lesson: the record list (with the identity row
// it is joined with) and one whole record. The SQL behind them is in LessonFormat.
#include "uSQLite3.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lesson {

// The identity row: lesson bytes of autor's four columns.
struct IdentityRow {
    std::string ID2, kod1, kod2, lekcja;
};

// The listed columns of a list row, in the order the lists show them.
enum class ListColumn { ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2 };
inline constexpr int kListColumnCount = 8;

// Every row of the list query (mowa joined with autor, in lp order). The text is held
// once, in one buffer, however many rows there are; rows may be stored in table order
// with their list order kept beside them as row numbers.
class ListRows {
public:
    int size() const { return int(FEnds.size() / kListColumnCount); }
    bool empty() const { return FEnds.empty(); }
    std::string_view cell(int row, ListColumn c) const { return storedCell(stored(row), c); }
    std::int64_t id(int row) const;
    // Whether the row's lp is NULL (it reads as empty text, but sorts before it).
    bool lpIsNull(int row) const { return FLpNull[std::size_t(stored(row))]; }
    // The identity row as the first list row carries it; absent when the list is empty.
    const std::optional<IdentityRow> &identity() const { return FIdentity; }
    // Bytes of text held (what a list costs beyond its row count).
    std::size_t textBytes() const { return FText.size(); }

    // Appends a row at the end of the list (rows read in list order).
    void appendRow(const std::string_view (&cells)[kListColumnCount], bool lpNull = false);
    void setIdentity(IdentityRow row) { FIdentity = std::move(row); }
    // Puts the rows in the list query's order: lp as SQLite orders a text column without
    // a collation (NULL first, then the bytes as unsigned values, a prefix first), equal
    // lp in the order the rows were appended. For rows appended in table order.
    void sortByLp();

private:
    friend ListRows readList(ISQLiteDatabase &db);
    friend class ListReader;
    int stored(int row) const { return FOrder.empty() ? row : int(FOrder[std::size_t(row)]); }
    std::string_view storedCell(int row, ListColumn c) const;
    // Grows in place where the allocator can (a long list is never copied to grow).
    template <typename T> class Buffer {
    public:
        Buffer() = default;
        Buffer(const Buffer &o) { append(o.FData, o.FSize); }
        Buffer(Buffer &&o) noexcept { swap(o); }
        Buffer &operator=(Buffer o) noexcept { swap(o); return *this; }
        ~Buffer() { std::free(FData); }
        void swap(Buffer &o) noexcept
        {
            std::swap(FData, o.FData);
            std::swap(FSize, o.FSize);
            std::swap(FCapacity, o.FCapacity);
        }
        const T *data() const { return FData; }
        std::size_t size() const { return FSize; }
        bool empty() const { return FSize == 0; }
        const T &operator[](std::size_t i) const { return FData[i]; }
        void append(const T *items, std::size_t n);
        void push_back(T item) { append(&item, 1); }
        void shrink_to_fit() { resize(FSize); }

    private:
        void resize(std::size_t capacity);
        T *FData = nullptr;
        std::size_t FSize = 0, FCapacity = 0;
    };
    Buffer<char> FText;
    Buffer<std::uint32_t> FEnds;   // end offset of each cell, row after row
    std::vector<bool> FLpNull;       // one bit a row
    std::vector<std::uint32_t> FOrder;   // stored row of each list row; empty: the same
    std::optional<IdentityRow> FIdentity;
};

template <typename T> void ListRows::Buffer<T>::append(const T *items, std::size_t n)
{
    if (n == 0)
        return;
    if (FSize + n > FCapacity)
        resize(std::max(FSize + n, FCapacity + FCapacity / 2 + 4096 / sizeof(T)));
    std::memcpy(FData + FSize, items, n * sizeof(T));
    FSize += n;
}

template <typename T> void ListRows::Buffer<T>::resize(std::size_t capacity)
{
    if (capacity == FCapacity)
        return;
    if (capacity == 0) {
        std::free(FData);
        FData = nullptr;
        FCapacity = 0;
        return;
    }
    void *p = std::realloc(FData, capacity * sizeof(T));
    if (!p)
        throw std::bad_alloc();
    FData = static_cast<T *>(p);
    FCapacity = capacity;
}

// Reads the whole list; raises the layer's exception when the lesson cannot be read.
ListRows readList(ISQLiteDatabase &db);

// The identity row alone (the first by ID2); absent when autor holds none. Raises the
// layer's exception when there is no table autor.
std::optional<IdentityRow> readIdentity(ISQLiteDatabase &db);

// The identity table as a whole: whether autor is there, how many rows it holds (the
// list shows every record once per row) and its first row by ID2.
struct IdentityTable {
    bool exists = false;
    int rows = 0;
    std::optional<IdentityRow> first;
};
IdentityTable readIdentityTable(ISQLiteDatabase &db);

// One record with every column, the picture included (NULL text reads as empty).
struct Record {
    std::int64_t ID = 0;
    std::string lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2;
    std::string picture;   // empty when NULL or empty
};

// Reads the record with this ID; absent when there is none.
std::optional<Record> readRecord(ISQLiteDatabase &db, std::int64_t id);
// Reads the record with this ID; an ID the lesson does not hold raises the access
// layer's error for a field of an empty result, as reading that result would.
Record readRecordRequired(ISQLiteDatabase &db, std::int64_t id);
// The first record in table order; absent when mowa is empty.
std::optional<Record> readFirstRecord(ISQLiteDatabase &db);

// A record's ID and lp, in the order a learner meets the records.
struct RecordKey {
    std::int64_t ID = 0;
    std::string lp;
};
std::vector<RecordKey> readRecordOrder(ISQLiteDatabase &db);

// Whether mowa holds any record (reads no picture).
bool hasRecords(ISQLiteDatabase &db);

// The pictures of many records, one after another, as "SELECT picture FROM mowa WHERE
// ID=" + id reads each (NULL and empty read as none), through one prepared statement
// and without a copy: a pass over every record pays for its pictures' bytes only.
// Raises the layer's exception as that query would.
class PictureReader {
public:
    explicit PictureReader(ISQLiteDatabase &db);
    ~PictureReader();
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;
    // The picture of the record with this ID, or none; the bytes last until the next read.
    std::optional<std::string_view> read(std::int64_t id);

private:
    ISQLiteDatabase &FDb;
    struct Statement;
    std::unique_ptr<Statement> FSt;   // none: each read runs the query
    ISQLiteTablePtr FLast;            // the query's result behind the last bytes
};

} // namespace lesson

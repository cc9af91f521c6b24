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
#include <type_traits>
#include <utility>
#include <vector>

namespace lesson {

// The identity row: lesson bytes of autor's four columns.
struct IdentityRow {
    std::string ID2, kod1, kod2, lekcja;
};

// A buffer that grows in place where the allocator can: a long one is never copied to
// grow (nor held twice while it grows).
template <typename T> class GrowingBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "moved by realloc");

public:
    GrowingBuffer() = default;
    GrowingBuffer(const GrowingBuffer &o) { append(o.FData, o.FSize); }
    GrowingBuffer(GrowingBuffer &&o) noexcept { swap(o); }
    GrowingBuffer &operator=(GrowingBuffer o) noexcept { swap(o); return *this; }
    ~GrowingBuffer() { std::free(FData); }
    void swap(GrowingBuffer &o) noexcept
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
    // Empties it and gives its memory back.
    void clear()
    {
        FSize = 0;
        resize(0);
    }

private:
    void resize(std::size_t capacity);
    T *FData = nullptr;
    std::size_t FSize = 0, FCapacity = 0;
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
    GrowingBuffer<char> FText;
    GrowingBuffer<std::uint32_t> FEnds;   // end offset of each cell, row after row
    std::vector<bool> FLpNull;       // one bit a row
    std::vector<std::uint32_t> FOrder;   // stored row of each list row; empty: the same
    std::optional<IdentityRow> FIdentity;
};

template <typename T> void GrowingBuffer<T>::append(const T *items, std::size_t n)
{
    if (n == 0)
        return;
    if (FSize + n > FCapacity)
        resize(std::max(FSize + n, FCapacity + FCapacity / 2 + 4096 / sizeof(T)));
    std::memcpy(FData + FSize, items, n * sizeof(T));
    FSize += n;
}

template <typename T> void GrowingBuffer<T>::resize(std::size_t capacity)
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

// The records in the order readRecordOrder reads them, held compactly, and for a lesson
// that allows it the list too, from the same pass over mowa: each record's stored
// phrases and the identity row. What `lekcja postep` needs to find the lesson's progress
// and then to list it.
class StudyRecords {
public:
    int size() const { return int(FIds.size()); }
    // By place in study order.
    std::int64_t id(int i) const { return FIds[stored(i)]; }
    std::string_view lp(int i) const { return storedLp(stored(i)); }

    // Whether the list was read: then it is exactly these records in this order (one
    // identity row, each record once), so the list's rows are read from here.
    bool hasList() const { return FHasList; }
    // The ID as the list reads it (ListRows::id: a negative one reads as 0).
    std::int64_t listId(int i) const { return id(i) < 0 ? 0 : id(i); }
    // werset1 and werset2 as the list reads them: up to a zero byte, NULL as empty.
    std::string_view phrase1(int i) const { return phrase(2 * std::size_t(stored(i))); }
    std::string_view phrase2(int i) const { return phrase(2 * std::size_t(stored(i)) + 1); }
    // The list's identity row (with hasList).
    const std::optional<IdentityRow> &identity() const { return FIdentity; }
    // Frees the phrases: the order and lp stay.
    void dropPhrases()
    {
        FPhrases.clear();
        FPhraseEnds.clear();
    }

private:
    friend class StudyReader;
    friend StudyRecords readStudyRecords(ISQLiteDatabase &db, bool withList);
    std::size_t stored(int i) const { return FOrder.empty() ? std::size_t(i) : FOrder[std::size_t(i)]; }
    std::string_view storedLp(std::size_t s) const;
    std::string_view phrase(std::size_t cell) const
    {
        const std::uint32_t begin = cell == 0 ? 0 : FPhraseEnds[cell - 1];
        return std::string_view(FPhrases.data() + begin, FPhraseEnds[cell] - begin);
    }
    void add(std::int64_t id, std::string_view lp);

    GrowingBuffer<std::int64_t> FIds;          // as read
    GrowingBuffer<char> FLp;
    GrowingBuffer<std::uint32_t> FLpEnds;
    std::vector<std::uint32_t> FOrder;         // the stored record at each place; empty: the same
    bool FHasList = false;
    GrowingBuffer<char> FPhrases;
    GrowingBuffer<std::uint32_t> FPhraseEnds;  // two a record
    std::optional<IdentityRow> FIdentity;
};

// Reads the records in study order; with withList, also the list when the lesson is read
// directly and plainly as readList reads it (see hasList). Raises the layer's exception
// as readRecordOrder does.
StudyRecords readStudyRecords(ISQLiteDatabase &db, bool withList);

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

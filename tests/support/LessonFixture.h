#pragma once
// Lesson files written and read through RAW sqlite3 calls, never through the store
// layer, so that tests can prove what the layer reads and writes byte for byte.
//
// Paths and texts are byte strings (std::string); pass Windows-1250 bytes for Polish
// text, e.g. fixture::kPolishLetters. Every function opens its own short-lived
// connection and throws std::runtime_error (with SQLite's text) when a call fails.
//
// Typical use:
//   fixture::RawLesson l;                          // default: empty mowa, one autor row
//   l.records.push_back({.lp = "001", .werset1 = "Ala", .picture = jpegBytes});
//   fixture::writeLesson(path, l);
//   auto v = fixture::readValue(path, "mowa", "werset1", 1);   // v.bytes == "Ala"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace fixture {

// "ąćęłńóśźż" in Windows-1250, one byte per letter.
inline constexpr const char *kPolishLetters = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";

// The new-lesson table declarations, character for character.
extern const char *const kCreateMowa;
extern const char *const kCreateAutor;

// One row of mowa. std::nullopt writes NULL; picture "" writes a zero-length blob.
// Texts are bound as TEXT (bytes unchanged, zero bytes kept); picture as BLOB.
struct RawRecord {
    std::optional<std::int64_t> id;           // nullopt: SQLite assigns it
    std::optional<std::string> lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2;
    std::optional<std::string> picture;
};

// One row of autor.
struct RawIdentity {
    std::optional<std::int64_t> id2;          // nullopt: SQLite assigns it
    std::optional<std::string> kod1, kod2, lekcja;
};

struct RawLesson {
    bool withAutorTable = true;               // false: the file has mowa only
    std::vector<RawRecord> records;
    // Default: one identity row (kod1 "9F0AC61B3D", kod2 "A05F19C8", lekcja
    // "lekcja nr.001"). Clear it for none, add one for two.
    std::vector<RawIdentity> identities{RawIdentity{std::nullopt, "9F0AC61B3D", "A05F19C8",
                                                    "lekcja nr.001"}};
};

// Deletes any file at path, then creates the tables and inserts the rows.
void writeLesson(const std::string &path, const RawLesson &lesson);
// Inserts into an existing lesson; returns the new row's ID / ID2.
std::int64_t insertRecord(const std::string &path, const RawRecord &r);
std::int64_t insertIdentity(const std::string &path, const RawIdentity &i);
// Runs any SQL text (several statements allowed), e.g. a custom schema.
void rawExec(const std::string &path, const std::string &sql);

// A value as SQLite stores it: its storage class and its exact bytes.
struct RawValue {
    int type = 5;                             // SQLITE_INTEGER 1 .. SQLITE_NULL 5
    std::string bytes;                        // text/blob bytes; decimal text for numbers
    bool isNull() const { return type == 5; }
    bool isText() const { return type == 3; }
    bool isBlob() const { return type == 4; }
};

// The value of one column of the row whose rowid (ID / ID2) is given. Throws when
// there is no such row.
RawValue readValue(const std::string &path, const std::string &table,
                   const std::string &column, std::int64_t rowid);
// Every row of any query, every column as RawValue.
std::vector<std::vector<RawValue>> query(const std::string &path, const std::string &sql);
// SELECT count(*) FROM table.
std::int64_t countRows(const std::string &path, const std::string &table);
// Every stored value of both tables (kind and bytes), to compare a lesson before and after.
std::string snapshot(const std::string &path);

// Holds an exclusive lock on a lesson from a second connection while it lives, as
// another program writing the file would: readers get "busy" at once.
class RawLock {
public:
    explicit RawLock(const std::string &path);
    ~RawLock();
    RawLock(const RawLock &) = delete;
    RawLock &operator=(const RawLock &) = delete;
private:
    sqlite3 *FDb = nullptr;
};

} // namespace fixture

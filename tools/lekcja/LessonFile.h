#pragma once
// Opening a lesson that must already exist, and the few reads every command shares.
#include "SQLiteTable3.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lekcja {

// Opens an existing lesson; throws NotALessonError when the file is missing, is not a
// SQLite database, or is no lesson (see lesson::lessonKind). Never creates or changes the file.
std::shared_ptr<TSQLiteDatabase> openExistingLesson(const QString &path);

// A record's texts exactly as stored: the access layer reads a text only up to a zero
// byte, so a copy of a lesson reads them itself. nullopt is NULL.
struct StoredRow {
    std::int64_t id = 0;
    std::array<std::optional<std::string>, 7> texts;   // lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2
};
// Every record in lp order (ID breaks ties); throws ESQLiteException.
void forEachStoredRow(TSQLiteDatabase &db, const std::function<void(const StoredRow &)> &visit);
// The identity rows (table autor) exactly as stored, by ID2; none when autor is missing.
// Throws ESQLiteException.
struct StoredIdentity {
    std::optional<std::int64_t> id2;                  // none: SQLite assigns it
    std::array<std::optional<std::string>, 3> texts;   // kod1, kod2, lekcja; nullopt is NULL
};
std::vector<StoredIdentity> readStoredIdentity(TSQLiteDatabase &db);
// Puts rows in place of every identity row, inside the caller's transaction.
void replaceIdentity(TSQLiteDatabase &db, const std::vector<StoredIdentity> &rows);

// The pictures as stored, one record after another through one prepared statement:
// nullopt for NULL, else its bytes (an empty picture is empty, where the access layer
// reads it as NULL). The bytes last until the next read. Throws ESQLiteException.
class StoredPictures {
public:
    explicit StoredPictures(TSQLiteDatabase &db);
    ~StoredPictures();
    StoredPictures(const StoredPictures &) = delete;
    StoredPictures &operator=(const StoredPictures &) = delete;
    std::optional<std::string_view> read(std::int64_t id);

private:
    TSQLiteDatabase &FDb;
    struct sqlite3_stmt *FSt = nullptr;
};

// The name a lesson file is given on disk, as bytes for the access layer.
std::string fileBytes(const QString &path);

} // namespace lekcja

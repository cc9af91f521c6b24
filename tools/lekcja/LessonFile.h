#pragma once
// Opening a lesson that must already exist, and the few reads every command shares.
#include "SQLiteTable3.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lekcja {

// Opens an existing lesson; throws NotALessonError when the file is missing, is not a
// SQLite database, or has no table mowa. Never creates or changes the file.
std::shared_ptr<TSQLiteDatabase> openExistingLesson(const QString &path);

struct IdentityInfo {
    int rows = 0;                 // rows of autor (0 also when the table is missing)
    bool tableExists = false;
    std::int64_t id2 = 0;         // of the first row by ID2
    std::string kod1, lekcja;
};
IdentityInfo readIdentity(ISQLiteDatabase &db);

// A record's texts exactly as stored: the access layer reads a text only up to a zero
// byte, so a copy of a lesson reads them itself. nullopt is NULL.
struct StoredRow {
    std::int64_t id = 0;
    std::array<std::optional<std::string>, 7> texts;   // lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2
};
// Every record in lp order (ID breaks ties); throws ESQLiteException.
void forEachStoredRow(TSQLiteDatabase &db, const std::function<void(const StoredRow &)> &visit);
// The picture as stored: nullopt for NULL, else its bytes (an empty picture is empty,
// where the access layer reads it as NULL). Throws ESQLiteException.
std::optional<std::string> storedPicture(TSQLiteDatabase &db, std::int64_t id);

// The name a lesson file is given on disk, as bytes for the access layer.
std::string fileBytes(const QString &path);

// What the viewer makes of a stored phrase or sound name: the decoding with key when it
// decodes, else the value itself. wasEncoded tells which.
std::string shownValue(const std::string &stored, const std::string &key, bool *wasEncoded = nullptr);

// Whether a value has the form of encoded text: an even number (4 or more) of
// hexadecimal digits.
bool looksEncoded(const std::string &value);

} // namespace lekcja

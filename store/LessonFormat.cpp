/*
 * Holds the SQL text for a lesson database, with table mowa for records and table autor for the
 * lesson's identity, and the functions that create, classify, repair and edit such a database
 * through ISQLiteDatabase. Edits that must stand or fall together are wrapped in inTransaction.
 * savePicture, deleteRecord, updateIdentity and compact run without a transaction of their own,
 * and savePicture is also called inside the wrapped adders and savers. Record IDs are written into
 * the statement text, while text fields are bound as parameters in the order texts() gives.
 */
#include "LessonFormat.h"

#include "MemoryStream.h"
#include "SQLiteTable3.h"
#include "Transaction.h"

namespace lesson {

const char *const kSelectAll = "SELECT * FROM mowa";
const char *const kSelectAllOrdered = "SELECT * FROM mowa ORDER BY lp";
// The comma join pairs every mowa row with every autor row. With a single autor row this gives one
// row per record, with the identity columns repeated on each.
const char *const kListQuery =
    "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, ID2, kod1, kod2, lekcja "
    "FROM  mowa,autor ORDER BY lp";
const char *const kIdentityQuery = "SELECT ID2, kod1, kod2, lekcja FROM autor ORDER BY ID2";
const char *const kHasRecordsQuery = "SELECT ID FROM mowa LIMIT 1";
const char *const kFirstRecordQuery = "SELECT * FROM mowa LIMIT 1";
const char *const kListQueryAll = "SELECT * FROM  mowa,autor ORDER BY lp";
// Recreates only mowa, with the same columns as kCreateMowa; autor is left as it is.
const char *const kRepairStatement =
    "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5),werset1 TEXT,werset2 TEXT,"
    "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120),"
    "znak1 VARCHAR(3), znak2 VARCHAR(3),picture BLOB COLLATE NOCASE);";
const char *const kSchemaCountQuery = "SELECT count(*) FROM sqlite_master";
const char *const kNotALessonMessage =
    "Ten plik nie jest lekcją: zawiera tabele innego programu. "
    "Nie został otwarty ani zmieniony.";
// A negative cache_size is read as KiB, so this asks for about 2000 KiB rather than a page count.
const char *const kSmallCacheStatement = "PRAGMA cache_size = -2000";
const char *const kLpQuery = "SELECT lp FROM mowa";
// ID breaks ties between records with the same lp, so the order is the same on every read.
const char *const kCheckRowsQuery =
    "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2 FROM mowa ORDER BY lp, ID";
const char *const kRecordOrderQuery = "SELECT ID, lp FROM mowa ORDER BY lp, ID";
const char *const kExportRowsQuery =
    "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2 FROM mowa ORDER BY lp, ID";
const char *const kSoundNamesQuery = "SELECT muzyk1, muzyk2 FROM mowa";
const char *const kDeleteAllRecords = "DELETE FROM mowa";
const char *const kInsertRecordWithPicture =
    "INSERT INTO mowa (ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, "
    "picture) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kInsertRecordWithIdAndPicture =
    "INSERT INTO mowa (ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, "
    "picture) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kIdQuery = "SELECT ID FROM mowa";
const char *const kPictureByIdQuery = "SELECT picture FROM mowa WHERE ID=?";
const char *const kDeleteIdentityRows = "DELETE FROM autor";
const char *const kInsertIdentityRow = "INSERT INTO autor (ID2, kod1, kod2, lekcja) VALUES (?, ?, ?, ?)";
const char *const kPhraseRowsQuery = "SELECT ID, lp, werset1, werset2 FROM mowa ORDER BY lp, ID";

const char *const kCreateMowa =
    "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
    "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
    "Picture BLOB COLLATE NOCASE);";
const char *const kCreateAutor =
    "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));";
// Single-quoted literals: SQLite builds without double-quoted string literals refuse those.
const char *const kSeedRecord =
    "INSERT INTO mowa (ID, lp, werset1, werset2) "
    "VALUES (NULL, '111', 'Fraza tekstu nr. 1', 'Fraza tekstu nr. 2');";
// The placeholder identity, spelled once for the statement and for the test of it.
#define LESSON_SEED_KOD1 "9F0AC61B3D"
#define LESSON_SEED_KOD2 "A05F19C8"
#define LESSON_SEED_LEKCJA "lekcja nr.001"
const char *const kSeedIdentity =
    "INSERT INTO autor (ID2, kod1, kod2, lekcja) "
    "VALUES (NULL, '" LESSON_SEED_KOD1 "', '" LESSON_SEED_KOD2 "', '" LESSON_SEED_LEKCJA "');";

// True only when all three fields equal the seed. A lesson whose author changed any one of them
// does not count as a placeholder.
bool isPlaceholderIdentity(const std::string &kod1, const std::string &kod2, const std::string &lekcja)
{
    return kod1 == LESSON_SEED_KOD1 && kod2 == LESSON_SEED_KOD2 && lekcja == LESSON_SEED_LEKCJA;
}

namespace {

// The order must match the seven placeholders in insertTexts and updateTexts: lp, werset1,
// werset2, muzyk1, muzyk2, znak1, znak2.
std::vector<std::string> texts(const RecordFields &f)
{
    return {f.lp, f.werset1, f.werset2, f.muzyk1, f.muzyk2, f.znak1, f.znak2};
}

} // namespace

std::string selectRecordSql(std::int64_t id)
{
    return "SELECT * FROM mowa WHERE ID=" + std::to_string(id);
}

std::string selectPictureSql(std::int64_t id)
{
    return "SELECT picture FROM mowa WHERE ID=" + std::to_string(id);
}

// The tables are created before the seed rows. A new lesson holds one record and one identity row,
// so kListQuery returns exactly one row for it.
void createNewLesson(ISQLiteDatabase &db)
{
    db.ExecSQL(kCreateMowa);
    db.ExecSQL(kCreateAutor);
    db.ExecSQL(kSeedRecord);
    db.ExecSQL(kSeedIdentity);
}

// An existing mowa wins whatever else is present. An empty file (count 0) and a file that has
// autor but no mowa both end as NeedsRepair.
LessonKind lessonKind(ISQLiteDatabase &db)
{
    if (db.TableExists("mowa"))
        return LessonKind::Lesson;
    // Only a lesson (it has autor) or a database with nothing in it yet may get the
    // table; another program's database is left as it is.
    if (!db.TableExists("autor") && db.GetTableValue(kSchemaCountQuery) > 0)
        return LessonKind::Foreign;
    return LessonKind::NeedsRepair;
}

// Returns true only when it created mowa. For a foreign database it throws ENotALesson before
// running any statement.
bool repairIfNeeded(ISQLiteDatabase &db)
{
    switch (lessonKind(db)) {
    case LessonKind::Lesson:
        return false;
    case LessonKind::Foreign:
        throw ENotALesson(kNotALessonMessage);
    case LessonKind::NeedsRepair:
        break;
    }
    db.ExecSQL(kRepairStatement);
    return true;
}

namespace {

std::int64_t insertTexts(ISQLiteDatabase &db, const RecordFields &f)
{
    db.ExecSQLBound("INSERT INTO mowa (ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, "
                    "znak2) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?)",
                    texts(f));
    // The ID is bound as NULL, so SQLite assigns the row id, which this reads back.
    return db.GetLastInsertRowID();
}

// True when the UPDATE found its record.
bool updateTexts(ISQLiteDatabase &db, std::int64_t id, const RecordFields &f)
{
    db.ExecSQLBound("UPDATE mowa SET lp = ?, werset1 = ?, werset2 = ?, muzyk1 = ?, "
                    "muzyk2 = ?, znak1 = ?, znak2 = ? WHERE ID = " +
                        std::to_string(id),
                    texts(f));
    // SQLite's changes() counts the rows the UPDATE matched, even when the values were already the
    // same, so this is 0 only when no row has that ID.
    return db.GetTableValue("SELECT changes()") > 0;
}

} // namespace

std::int64_t addRecord(ISQLiteDatabase &db, const RecordFields &f)
{
    std::int64_t id = 0;
    inTransaction(db, [&] { id = insertTexts(db, f); });
    return id;
}

// The insert and the picture run in one transaction; the picture is written under the new id.
std::int64_t addRecord(ISQLiteDatabase &db, const RecordFields &f, const std::string &jpegBytes)
{
    std::int64_t id = 0;
    inTransaction(db, [&] {
        id = insertTexts(db, f);
        savePicture(db, id, jpegBytes);
    });
    return id;
}

void saveRecord(ISQLiteDatabase &db, std::int64_t id, const RecordFields &f)
{
    inTransaction(db, [&] { updateTexts(db, id, f); });
}

// The picture is written only when the record was found. For a missing ID this returns false, and
// the UPDATE matched no row.
bool saveRecord(ISQLiteDatabase &db, std::int64_t id, const RecordFields &f,
                const std::string &jpegBytes)
{
    bool found = false;
    inTransaction(db, [&] {
        found = updateTexts(db, id, f);
        if (found)
            savePicture(db, id, jpegBytes);
    });
    return found;
}

void savePicture(ISQLiteDatabase &db, std::int64_t id, const std::string &jpegBytes)
{
    TMemoryStream s(jpegBytes);
    // Runs without its own transaction; the bytes reach the statement through an in-memory stream.
    db.UpdateBlob("UPDATE mowa SET picture = ? WHERE ID =" + std::to_string(id), s);
}

void deleteRecord(ISQLiteDatabase &db, std::int64_t id)
{
    // A missing ID deletes nothing and raises no SQL error.
    db.ExecSQL("DELETE FROM mowa WHERE ID=" + std::to_string(id));
}

void updateIdentity(ISQLiteDatabase &db, std::int64_t id2, const std::string &kod1,
                    const std::string &kod2, const std::string &lekcja)
{
    db.ExecSQLBound("UPDATE autor SET kod1 = ?, kod2 = ?, lekcja = ? WHERE ID2 = " +
                        std::to_string(id2),
                    {kod1, kod2, lekcja});
}

void saveIdentity(ISQLiteDatabase &db, std::int64_t id2, const std::string &kod1,
                  const std::string &kod2, const std::string &lekcja)
{
    inTransaction(db, [&] { updateIdentity(db, id2, kod1, kod2, lekcja); });
}

void compact(ISQLiteDatabase &db)
{
    // SQLite refuses VACUUM inside an open transaction, so this must be called outside
    // inTransaction.
    db.ExecSQL("VACUUM");
}

namespace {

// A record that no longer holds what the plan read: the transaction is rolled back.
struct StaleRecord {
    std::size_t index;
};

} // namespace

// Each write is a compare-and-set: the extra condition "column = before" matches only while the
// phrase still holds the text read earlier. Returns the index of the first write that finds a
// different text or no record. With three writes where the second row was changed elsewhere, the
// result is 1; nullopt means every write was applied.
std::optional<std::size_t> writePhrases(ISQLiteDatabase &db, const std::vector<PhraseWrite> &writes)
{
    try {
        inTransaction(db, [&] {
            for (std::size_t i = 0; i < writes.size(); ++i) {
                const PhraseWrite &w = writes[i];
                // Any phrase number other than 2 selects werset1.
                const std::string column = w.phrase == 2 ? "werset2" : "werset1";
                db.ExecSQLBound("UPDATE mowa SET " + column + " = ? WHERE ID = " + std::to_string(w.id) +
                                    " AND " + column + " = ?",
                                {w.after, w.before});
                if (db.GetTableValue("SELECT changes()") == 0)
                    throw StaleRecord{i};
            }
        });
    } catch (const StaleRecord &stale) {
        return stale.index;
    }
    return std::nullopt;
}

} // namespace lesson

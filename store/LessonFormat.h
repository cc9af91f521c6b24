#pragma once
// Every SQL text of the lesson format lives here, so neither program writes one twice.
// Values typed by a user always travel as bound parameters.
#include "uSQLite3.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lesson {

// The seven text columns that an add or a save writes, as lesson bytes.
struct RecordFields {
    std::string lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2;
};

// "SELECT * FROM mowa": on open, Count > 0 decides whether the list is loaded.
extern const char *const kSelectAll;
// "SELECT * FROM mowa ORDER BY lp": the editor's re-read after save and delete.
extern const char *const kSelectAllOrdered;
// The record list: every listed text column of mowa joined with autor, in lp order.
// Pictures are never read by the list (same rows and order as
// "SELECT * FROM  mowa,autor ORDER BY lp").
extern const char *const kListQuery;
// The identity row alone: "SELECT ID2, kod1, kod2, lekcja FROM autor ORDER BY ID2".
extern const char *const kIdentityQuery;
// Whether mowa holds any record; reads no picture, so the check costs the same
// whatever the pictures weigh.
extern const char *const kHasRecordsQuery;
// The first record in table order, every column: "SELECT * FROM mowa LIMIT 1".
extern const char *const kFirstRecordQuery;
// The list query that selects every column, pictures included ("SELECT * FROM  mowa,autor
// ORDER BY lp"); kept for comparison, not for listing.
extern const char *const kListQueryAll;
// The four new-lesson statements, in the order createNewLesson runs them.
extern const char *const kCreateMowa;
extern const char *const kCreateAutor;
extern const char *const kSeedRecord;
extern const char *const kSeedIdentity;
// The identity row kSeedIdentity writes: every fresh lesson has it, so it tells lessons
// apart no better than no row at all.
bool isPlaceholderIdentity(const std::string &kod1, const std::string &kod2, const std::string &lekcja);
// The repair statement, run when a lesson has no table mowa.
extern const char *const kRepairStatement;
// How many schema objects a database holds: none means nothing written yet.
extern const char *const kSchemaCountQuery;
// The refusal of a database that is no lesson (UTF-8, shown as it is).
extern const char *const kNotALessonMessage;
// A small page cache (about 2 MB), so a pass over every record keeps its memory flat.
extern const char *const kSmallCacheStatement;
// Every lp of mowa, in table order: where the next generated lp is looked for.
extern const char *const kLpQuery;
// The texts a check reads, in lp order (ID breaks ties): ID, lp, phrases, sound names.
extern const char *const kCheckRowsQuery;
// The texts an export writes, in lp order (ID breaks ties): the check's columns and marks.
extern const char *const kExportRowsQuery;
// Every record's ID and lp in lp order (ID breaks ties): the order a learner studies in.
extern const char *const kRecordOrderQuery;
// The two sound names of every record (a copy of a lesson takes their files along).
extern const char *const kSoundNamesQuery;
// Removes every record (the seed record of a lesson built from a table).
extern const char *const kDeleteAllRecords;
// One record with its picture, seven texts and the blob bound in that order.
extern const char *const kInsertRecordWithPicture;
// The same with the record's ID bound first (NULL: SQLite assigns it); a copy of a
// lesson keeps its IDs.
extern const char *const kInsertRecordWithIdAndPicture;
// Every record ID.
extern const char *const kIdQuery;
// One record's picture, its ID bound: read one record after another.
extern const char *const kPictureByIdQuery;
// Removes every identity row (a new lesson made from a copy gets the copy's rows).
extern const char *const kDeleteIdentityRows;
// One identity row, ID2, kod1, kod2 and lekcja bound in that order (ID2 NULL: SQLite
// assigns it).
extern const char *const kInsertIdentityRow;
// Every record's ID, lp and two phrases in lp order (ID breaks ties): what a replace
// across the phrases reads.
extern const char *const kPhraseRowsQuery;

// What a database is to the programs and the tool: a lesson (it has mowa), a lesson
// the programs mend before use (autor without mowa, or nothing written yet), or the
// database of another program. The one place that tells a lesson from anything else.
enum class LessonKind { Lesson, NeedsRepair, Foreign };
LessonKind lessonKind(ISQLiteDatabase &db);

// A database of another program: opened, but neither repaired nor read as a lesson.
class ENotALesson : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string selectRecordSql(std::int64_t id);   // "SELECT * FROM mowa WHERE ID=" + id
std::string selectPictureSql(std::int64_t id);  // "SELECT picture FROM mowa WHERE ID=" + id

// The four new-lesson statements, in order, on a fresh file.
void createNewLesson(ISQLiteDatabase &db);
// Runs the repair when mowa is missing; returns true when it did. Only a database that
// has autor or holds nothing yet is repaired; any other raises ENotALesson untouched.
bool repairIfNeeded(ISQLiteDatabase &db);

// Add: INSERT inside BeginTransaction/Commit; returns the new ID. A failing statement
// rolls the transaction back before the error goes on.
std::int64_t addRecord(ISQLiteDatabase &db, const RecordFields &f);
// Add with the picture: the INSERT and the picture's UPDATE in one transaction, so a
// failure leaves no record behind. Returns the new ID.
std::int64_t addRecord(ISQLiteDatabase &db, const RecordFields &f, const std::string &jpegBytes);
// Save the text columns of one record (transaction, rollback on failure).
void saveRecord(ISQLiteDatabase &db, std::int64_t id, const RecordFields &f);
// Save the texts and the picture of one record in one transaction: all or nothing.
// Returns false, writing nothing, when no record has that ID (deleted meanwhile).
bool saveRecord(ISQLiteDatabase &db, std::int64_t id, const RecordFields &f,
                const std::string &jpegBytes);
// "UPDATE mowa SET picture = ? WHERE ID =" + id through UpdateBlob.
void savePicture(ISQLiteDatabase &db, std::int64_t id, const std::string &jpegBytes);
// "DELETE FROM mowa WHERE ID=" + id.
void deleteRecord(ISQLiteDatabase &db, std::int64_t id);
// UPDATE autor SET kod1, kod2, lekcja WHERE ID2, inside the caller's transaction.
void updateIdentity(ISQLiteDatabase &db, std::int64_t id2, const std::string &kod1,
                    const std::string &kod2, const std::string &lekcja);
// UPDATE autor SET kod1, kod2, lekcja WHERE ID2 (transaction, rollback on failure).
void saveIdentity(ISQLiteDatabase &db, std::int64_t id2, const std::string &kod1,
                  const std::string &kod2, const std::string &lekcja);
// Plain VACUUM (compacts the whole file).
void compact(ISQLiteDatabase &db);

// One phrase (1 or 2) of one record: the bytes it was read as and the bytes it gets.
struct PhraseWrite {
    std::int64_t id = 0;
    int phrase = 1;
    std::string before, after;
};
// Writes every phrase in one transaction, each only while its record still holds the
// bytes it was read as: all or nothing. Empty when all were written; otherwise the
// index of the first write whose record changed or went meanwhile, nothing written.
// A failing statement rolls everything back and goes on to the caller.
std::optional<std::size_t> writePhrases(ISQLiteDatabase &db, const std::vector<PhraseWrite> &writes);

} // namespace lesson

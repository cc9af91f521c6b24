#pragma once
// The editor's work on one lesson without any window: the open file, its identity and
// the editing lock, the record in the edit fields (the bytes it was read as and its
// picture), the writes, and the order of the record list kept up to date by each edit.
// Texts are lesson bytes (Windows-1250); the window converts.
#include "LessonFormat.h"
#include "LessonRead.h"
#include "RecordList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace editor {

// The author code the window offers at start (a setting of the build).
const char *DefaultAuthorCode();

// The seven text fields of a record, in the order of lesson::RecordFields.
enum class Field { lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2 };
inline constexpr int kFieldCount = 7;
// What the edit fields hold for a write: a value is typed text; an empty optional is a
// field still showing what the last load read, written back as the very bytes read.
using FieldEdits = std::array<std::optional<std::string>, kFieldCount>;

// How a full read of the list ended.
enum class ListState {
    Listed,       // rows read
    Empty,        // the lesson holds no record
    Unreadable,   // an error, or records that the identity join cannot list
};

// What an edit changed in the list, for the window to show (0-based positions).
struct ListChange {
    enum class Kind { None, Inserted, Moved, Removed, Reload } kind = Kind::None;
    int from = -1, to = -1;
    std::int64_t id = 0;
    lesson::RecordFields texts;   // the row's listed texts (Inserted, Moved)
};

class LessonSession {
public:
    // Writes a new lesson into a file that does not exist yet (path in file-system bytes):
    // built whole beside it, synced, renamed into place, the folder synced. A failure
    // leaves no file behind; it raises the store's exception or a Polish runtime_error.
    static void CreateLesson(const std::string &path);
    // Forgets the previous lesson, then opens this one, repairing a lesson without mowa;
    // true when it was repaired. Raises lesson::ENotALesson for another program's file.
    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const { return bool(FDb); }
    ISQLiteDatabase &Database() const { return *FDb; }

    // Full read of the list; fills rows and takes the identity the list carries.
    ListState ReadList(lesson::ListRows &rows);
    // The identity alone, for a lesson whose list is empty; raises on a reading error.
    void ReadIdentity();
    const std::optional<lesson::IdentityRow> &Identity() const { return FIdentity; }
    const RecordList &List() const { return FList; }

    // A lesson that cannot be written (file or folder read-only) stays locked.
    bool ReadOnly() const { return FReadOnly; }
    // The lock: writes are refused until the author code stored in the lesson is typed.
    bool Locked() const { return FLocked; }
    void Lock() { FLocked = true; }
    // Unlocks when the code (lesson bytes) is the lesson's own; never locks again.
    bool TryUnlock(const std::string &authorCode);
    // Writes a new identity row for the code and name; false when the lesson has none.
    bool SaveIdentity(const std::string &authorCode, const std::string &lessonName);

    // The record whose texts the edit fields hold; 0 when none of this lesson is.
    std::int64_t CurrentID() const { return FCurrent; }
    void SetCurrentID(std::int64_t id) { FCurrent = id; }
    // Reads a record and takes it as the current one; an ID the lesson does not hold
    // raises the access layer's error.
    lesson::Record Load(std::int64_t id);
    // Compacts the file and loads the first record in table order, if any.
    std::optional<lesson::Record> Regenerate();
    // Empty fields: nothing loaded, no picture.
    void ClearRecord();

    // The picture of the edit fields, as the bytes a write stores; empty when none.
    const std::string &Picture() const { return FPicture; }
    void SetPicture(std::string bytes) { FPicture = std::move(bytes); }
    // What a write stores: the picture, or the placeholder when there is none.
    std::string PictureForWrite() const;
    // The bytes a write stores for one field with this edit.
    std::string FieldBytes(Field f, const std::optional<std::string> &edit) const;
    // The texts a write stores for these edits.
    lesson::RecordFields FieldsForWrite(const FieldEdits &edits) const;

    // Adds a record (texts and picture in one transaction); it becomes the current one.
    ListChange Add(const FieldEdits &edits);
    // Saves the current record; found is false, writing nothing, when it is gone.
    struct SaveResult {
        bool found = false;
        ListChange change;
    };
    SaveResult Save(const FieldEdits &edits);
    // Deletes the current record; none is current afterwards.
    ListChange Delete();

private:
    void TakeLoaded(const lesson::Record &r);
    bool ListFollowsEdits() const;
    ListChange ListedAt(int position, std::int64_t id, const lesson::RecordFields &f) const;

    std::shared_ptr<ISQLiteDatabase> FDb;
    std::optional<lesson::IdentityRow> FIdentity;
    RecordList FList;
    bool FLocked = true;
    bool FReadOnly = false;
    std::int64_t FCurrent = 0;
    std::array<std::optional<std::string>, kFieldCount> FLoaded;
    std::string FPicture;
};

} // namespace editor

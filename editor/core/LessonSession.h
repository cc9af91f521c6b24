#pragma once
// The editor's work on one lesson without any window: the open file, its identity and
// the editing lock, the record in the edit fields (the bytes it was read as and its
// picture), the writes, the order of the record list kept up to date by each edit, and
// the list's current row with the moves between rows. What changes is told to the
// window through IEditorView. Texts are lesson bytes (Windows-1250); the window converts.
#include "EditorView.h"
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
// The record a new lesson starts with, as the lesson format writes it (an example the
// first record of the teacher's own replaces).
const lesson::Record &SeedRecord();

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

// A move of the list's current row (the first / previous / next / last commands).
enum class Step { First, Previous, Next, Last };

class LessonSession {
public:
    // The window told of each change; none by default.
    void SetView(IEditorView *view) { FView = view; }

    // Writes a new lesson into a file that does not exist yet (path in file-system bytes):
    // built whole beside it, synced, renamed into place, the folder synced. A failure
    // leaves no file behind; it raises the store's exception or a Polish runtime_error.
    static void CreateLesson(const std::string &path);
    // Forgets the previous lesson, then opens this one, repairing a lesson without mowa;
    // true when it was repaired. Raises lesson::ENotALesson for another program's file.
    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const { return bool(FDb); }
    // Whether the lesson holds a record, listed or not.
    bool HasRecords() const;
    ISQLiteDatabase &Database() const { return *FDb; }

    // Full read of the list; fills rows and takes the identity the list carries. An
    // empty lesson has no current row.
    ListState ReadList(lesson::ListRows &rows);
    // The identity alone, for a lesson whose list is empty; raises on a reading error.
    void ReadIdentity();
    const std::optional<lesson::IdentityRow> &Identity() const { return FIdentity; }
    const RecordList &List() const { return FList; }

    // A lesson that cannot be written (file or folder read-only) stays locked.
    bool ReadOnly() const { return FReadOnly; }
    // The lock: writes are refused until the author code stored in the lesson is typed.
    bool Locked() const { return FLocked; }
    void Lock() { SetLocked(true); }
    // Unlocks when the code (lesson bytes) is the lesson's own; never locks again.
    bool TryUnlock(const std::string &authorCode);
    // Writes a new identity row for the code and name; false when the lesson has none.
    bool SaveIdentity(const std::string &authorCode, const std::string &lessonName);

    // The list's current row: 1 for the first, 0 for none. It keeps its number while
    // edits move rows around it, until a row is chosen again.
    int CurrentRow() const { return FRow; }
    // The record a row was last chosen as, or the one last loaded; 0 for none. What
    // the edit command loads.
    std::int64_t ChosenID() const { return FChosen; }
    bool HasListedRows() const { return FList.size() > 0; }
    bool IsListedRow(int row) const { return row >= 1 && row <= FList.size(); }
    // Takes a listed row as the current one and its record as the chosen one; false,
    // changing nothing, for a row the list lacks.
    bool ChooseRow(int row);
    // The row a step goes to from the current row; 0 where the step stops.
    int StepTarget(Step step) const;
    // Chooses the row a step goes to; false when it stops or the row is not listed.
    bool Go(Step step) { return ChooseRow(StepTarget(step)); }
    // The list row of a record (the first, should the list name it twice), 0 when the
    // list lacks it.
    int RowOf(std::int64_t id) const;
    // The lp bytes a listed row shows.
    const std::string &ListedLp(int row) const { return FList.lpAt(row - 1); }

    // The record whose texts the edit fields hold; 0 when none of this lesson is.
    std::int64_t CurrentID() const { return FCurrent; }
    void SetCurrentID(std::int64_t id) { FCurrent = id; }
    // Reads a record and takes it as the current one; an ID the lesson does not hold
    // raises the access layer's error.
    lesson::Record Load(std::int64_t id);
    // Compacts the file and loads the first record in table order, if any.
    std::optional<lesson::Record> Regenerate();
    // Empty fields: nothing loaded, nothing chosen, no picture.
    void ClearRecord();

    // Whether the fields hold edits another record would replace: texts other than the
    // record they came from (or, with none, than empty ones) or another picture.
    bool FieldsChanged(const FieldEdits &edits) const;
    // The fields become a record not written yet: nothing loaded, no current row; what
    // they hold now counts as unchanged.
    void StartNewRecord(const FieldEdits &edits);

    // What an add would take over from the record before it (the one last loaded, added
    // or saved): the same picture, the same sound file of either phrase.
    struct Repeats {
        bool picture = false;
        bool sound[2] = {false, false};
        std::string lp;   // the record before, to name it
        bool any() const { return picture || sound[0] || sound[1]; }
    };
    Repeats RepeatsOfPrevious(const FieldEdits &edits) const;

    // Whether the lesson holds nothing but the record a new lesson starts with, unchanged.
    bool HoldsOnlySeed() const;

    // The picture of the edit fields, as the bytes a write stores; empty when none.
    const std::string &Picture() const { return FPicture; }
    void SetPicture(std::string bytes) { FPicture = std::move(bytes); }
    // What a write stores: the picture, or the placeholder when there is none.
    std::string PictureForWrite() const;
    // The bytes a write stores for one field with this edit.
    std::string FieldBytes(Field f, const std::optional<std::string> &edit) const;
    // The texts a write stores for these edits.
    lesson::RecordFields FieldsForWrite(const FieldEdits &edits) const;

    // Each write tells the view how the list changed. After an add or a save the fields
    // hold the record as written.
    // Adds a record (texts and picture in one transaction); it becomes the current one.
    // The first record added to a lesson that holds only its unchanged seed replaces the
    // seed; true when the seed went.
    bool Add(const FieldEdits &edits);
    // Saves the current record; false, writing nothing, when it is gone.
    bool Save(const FieldEdits &edits);
    // Deletes the current record; none is current afterwards.
    void Delete();

private:
    struct SaveResult {
        bool found = false;
        ListChange change;
    };
    struct Written {
        std::string lp, muzyk1, muzyk2, picture;
    };
    ListChange AddRecord(const FieldEdits &edits);
    void TakeWritten(const lesson::RecordFields &f);
    std::int64_t LoneSeed() const;
    bool DropSeed(std::int64_t id);
    SaveResult SaveRecord(const FieldEdits &edits);
    ListChange DeleteRecord();
    void Tell(const ListChange &change);
    void SetRow(int row);
    void SetLocked(bool locked);
    void TakeLoaded(const lesson::Record &r);
    bool ListFollowsEdits() const;
    ListChange ListedAt(int position, std::int64_t id, const lesson::RecordFields &f) const;

    IEditorView *FView = nullptr;
    std::shared_ptr<ISQLiteDatabase> FDb;
    std::optional<lesson::IdentityRow> FIdentity;
    RecordList FList;
    bool FLocked = true;
    bool FReadOnly = false;
    std::int64_t FCurrent = 0;
    int FRow = 0;
    std::int64_t FChosen = 0;
    std::array<std::optional<std::string>, kFieldCount> FLoaded;
    std::string FLoadedPicture;
    std::string FPicture;
    // The record the fields last came from (loaded, added or saved): what a new record
    // must not take over unnoticed.
    std::optional<Written> FPrevious;
};

} // namespace editor

#include "LessonSession.h"

#include "DurableFile.h"
#include "PhraseView.h"
#include "LessonCopy.h"
#include "LessonIdentity.h"
#include "PlaceholderJpeg.h"
#include "SQLiteTable3.h"
#include "StoreErrors.h"
#include "Transaction.h"
#include "Guarded.h"

#include <cerrno>
#include <exception>
#include <stdexcept>

#include <unistd.h>

#include <QFile>
#include <sqlite3.h>

#ifndef ORLIK_DEFAULT_AUTHOR_CODE
#define ORLIK_DEFAULT_AUTHOR_CODE "kaligrafowy"
#endif

namespace editor {

namespace {

// A failure of the store reaches the error box in Polish words, the store's own text
// below them.
[[maybe_unused]] const bool g_storeWords =
    (platform::setExceptionText(&lesson::StoreErrorText), true);

std::string *fieldOf(lesson::RecordFields &f, int i)
{
    std::string *const all[kFieldCount] = {&f.lp,     &f.werset1, &f.werset2, &f.muzyk1,
                                           &f.muzyk2, &f.znak1,   &f.znak2};
    return all[i];
}

// A step of a new lesson outside the store failed: said in Polish, by what the system
// reported.
[[noreturn]] void failCreate(int err)
{
    switch (err) {
    case EEXIST:
        throw std::runtime_error("Plik taki już istnieje - proszę podaj inną nazwę!");
    case ENOSPC:
    case EDQUOT:
        throw std::runtime_error("Brak miejsca na dysku: nowa lekcja nie została utworzona. "
                                 "Zwolnij miejsce na dysku i powtórz polecenie.");
    case EACCES:
    case EPERM:
    case EROFS:
        throw std::runtime_error("Nowej lekcji nie można zapisać w tym folderze: jest tylko do "
                                 "odczytu. Wybierz folder, w którym możesz zapisywać.");
    default:
        throw std::runtime_error("Błąd zapisu dysku: nowa lekcja nie została utworzona (kod błędu "
                                 "systemu " + std::to_string(err) + "). Sprawdź dysk i powtórz "
                                 "polecenie.");
    }
}

bool sameTexts(const lesson::Record &a, const lesson::Record &b)
{
    return a.lp == b.lp && a.werset1 == b.werset1 && a.werset2 == b.werset2 && a.muzyk1 == b.muzyk1
           && a.muzyk2 == b.muzyk2 && a.znak1 == b.znak1 && a.znak2 == b.znak2 && a.picture == b.picture;
}

// A name a record's sound field may hold without naming a file.
bool namesASound(const std::string &name)
{
    return name.find_first_not_of(' ') != std::string::npos && name != kNoSound;
}

} // namespace

const char *DefaultAuthorCode()
{
    return ORLIK_DEFAULT_AUTHOR_CODE;
}

// Read from a new lesson made in memory: the format's seed, never restated here.
const lesson::Record &SeedRecord()
{
    static const lesson::Record seed = [] {
        TSQLiteDatabase scratch(":memory:");
        lesson::createNewLesson(scratch);
        return lesson::readFirstRecord(scratch).value_or(lesson::Record{});
    }();
    return seed;
}

void LessonSession::CreateLesson(const std::string &path)
{
    // The lesson is built whole under a temporary name beside it and only then renamed
    // into place: a cut or a full disk halfway leaves no half-made lesson under the
    // chosen name (nor a file that makes the retry fail as existing).
    const std::string temp = platform::temporaryNameBeside(path, "nowa");
    auto removeTemp = [&temp] {
        ::unlink(temp.c_str());
        ::unlink((temp + "-journal").c_str());
    };
    try {
        {
            TSQLiteDatabase fresh(temp);
            lesson::inTransaction(fresh, [&] { lesson::createNewLesson(fresh); });
        }
        if (!platform::syncFile(temp) || !platform::renameNoReplace(temp, path))
            failCreate(errno);
    } catch (...) {
        removeTemp();
        throw;
    }
    // The lesson is there; a folder that refuses the sync is said, as the rename may not
    // outlast a power cut.
    if (!platform::syncFolder(platform::folderOf(path)))
        throw std::runtime_error("Nowa lekcja jest w folderze, ale dysk nie potwierdził zapisu "
                                 "folderu (kod błędu systemu " + std::to_string(errno) + "): "
                                 "po awarii zasilania może jej nie być. Sprawdź dysk.");
}

bool LessonSession::Open(const std::string &path)
{
    Close();
    auto db = std::make_shared<TSQLiteDatabase>(path);
    const bool repaired = lesson::repairIfNeeded(*db);
    // The store opens a file it may not write for reading only; a folder it may not
    // write would fail at the first write, when the journal is made.
    FReadOnly = sqlite3_db_readonly(db->Handle(), "main") == 1 ||
                 !LessonWritable(QFile::decodeName(QByteArray::fromStdString(path)));
    FDb = std::move(db);
    return repaired;
}

void LessonSession::Close()
{
    FDb.reset();
    FIdentity.reset();
    FList.clear();
    FReadOnly = false;
    ClearRecord();
    SetRow(0);
    SetLocked(true);
}

bool LessonSession::HasRecords() const
{
    return FDb && lesson::hasRecords(*FDb);
}

void LessonSession::SetLocked(bool locked)
{
    const bool changed = locked != FLocked;
    FLocked = locked;
    // The window shows the lock it starts with; a lesson opened anew locks it again.
    if (FView && (changed || locked))
        FView->LockChanged(locked);
}

void LessonSession::SetRow(int row)
{
    FRow = row;
    if (FView)
        FView->CurrentRowChanged(row);
}

bool LessonSession::ChooseRow(int row)
{
    if (!IsListedRow(row))
        return false;
    FChosen = FList.idAt(row - 1);
    SetRow(row);
    return true;
}

int LessonSession::StepTarget(Step step) const
{
    const int listed = FList.size();
    switch (step) {
    case Step::First:
        return listed > 0 ? 1 : 0;
    case Step::Previous:
        return FRow > 1 && FRow - 1 <= listed ? FRow - 1 : 0;
    case Step::Next:
        return FRow < listed ? FRow + 1 : 0;
    case Step::Last:
        return listed;
    }
    return 0;
}

int LessonSession::RowOf(std::int64_t id) const
{
    if (id <= 0)
        return 0;
    if (const int position = FList.positionOf(id); position >= 0)
        return position + 1;
    return FList.firstPositionOf(id) + 1;
}

ListState LessonSession::ReadList(lesson::ListRows &rows)
{
    FList.clear();
    try {
        rows = lesson::readList(*FDb);
        if (rows.empty()) {
            if (lesson::hasRecords(*FDb))
                return ListState::Unreadable;
            SetRow(0);
            return ListState::Empty;
        }
    } catch (const std::exception &) {
        return ListState::Unreadable;
    }
    FIdentity = rows.identity();
    FList.reset(rows);
    return ListState::Listed;
}

void LessonSession::ReadIdentity()
{
    if (FDb->TableExists("autor"))
        if (auto row = lesson::readIdentity(*FDb))
            FIdentity = std::move(row);
}

bool LessonSession::TryUnlock(const std::string &authorCode)
{
    if (!FDb || FReadOnly)
        return false;   // nothing to unlock without a lesson, nor in one that cannot be written
    if (identity::AuthorCodeUnlocks(FIdentity ? FIdentity->kod1 : std::string(), authorCode))
        SetLocked(false);
    return !FLocked;
}

bool LessonSession::SaveIdentity(const std::string &authorCode, const std::string &lessonName)
{
    if (!FIdentity)
        return false;
    const std::int64_t id2 = std::stoll(FIdentity->ID2);
    const identity::IdentityRow row = identity::MakeIdentityRow(authorCode, lessonName);
    lesson::saveIdentity(*FDb, id2, row.kod1, row.kod2, row.lekcja);
    FIdentity->kod1 = row.kod1;
    FIdentity->kod2 = row.kod2;
    FIdentity->lekcja = row.lekcja;
    return true;
}

void LessonSession::TakeLoaded(const lesson::Record &r)
{
    FCurrent = r.ID;
    FChosen = r.ID;
    lesson::RecordFields f{r.lp, r.werset1, r.werset2, r.muzyk1, r.muzyk2, r.znak1, r.znak2};
    for (int i = 0; i < kFieldCount; ++i)
        FLoaded[std::size_t(i)] = *fieldOf(f, i);
    FPicture = r.picture;
    FLoadedPicture = r.picture;
    FPrevious = Written{r.lp, r.muzyk1, r.muzyk2, r.picture};
}

// What a write stored is what the fields now hold unchanged.
void LessonSession::TakeWritten(const lesson::RecordFields &f)
{
    lesson::RecordFields copy = f;
    for (int i = 0; i < kFieldCount; ++i)
        FLoaded[std::size_t(i)] = *fieldOf(copy, i);
    FLoadedPicture = FPicture;
    FPrevious = Written{f.lp, f.muzyk1, f.muzyk2, PictureForWrite()};
}

bool LessonSession::FieldsChanged(const FieldEdits &edits) const
{
    for (int i = 0; i < kFieldCount; ++i) {
        const auto &edit = edits[std::size_t(i)];
        if (edit && *edit != FLoaded[std::size_t(i)].value_or(std::string()))
            return true;
    }
    return FPicture != FLoadedPicture;
}

void LessonSession::StartNewRecord(const FieldEdits &edits)
{
    const lesson::RecordFields f = FieldsForWrite(edits);
    lesson::RecordFields copy = f;
    for (int i = 0; i < kFieldCount; ++i)
        FLoaded[std::size_t(i)] = *fieldOf(copy, i);
    FLoadedPicture = FPicture;
    FCurrent = 0;
    FChosen = 0;
    SetRow(0);
}

LessonSession::Repeats LessonSession::RepeatsOfPrevious(const FieldEdits &edits) const
{
    Repeats r;
    if (!FPrevious)
        return r;
    const lesson::RecordFields f = FieldsForWrite(edits);
    // No picture (the placeholder) is not a picture taken over.
    r.picture = !FPicture.empty() && FPicture != platform::PlaceholderJpeg().toStdString()
                && FPicture == FPrevious->picture;
    const std::string *const sounds[2] = {&f.muzyk1, &f.muzyk2};
    for (int k = 0; k < 2; ++k)
        r.sound[k] = namesASound(*sounds[k])
                     && (*sounds[k] == FPrevious->muzyk1 || *sounds[k] == FPrevious->muzyk2);
    r.lp = FPrevious->lp;
    return r;
}

// The seed's ID when it is the lesson's only record and unchanged; 0 otherwise.
std::int64_t LessonSession::LoneSeed() const
{
    if (!FDb || FList.size() > 1)
        return 0;
    auto ids = FDb->GetTable(lesson::kIdQuery);
    ids->MoveFirst();
    if (ids->EOF_())
        return 0;
    const std::int64_t id = ids->FieldAsInteger(0);
    ids->Next();
    if (!ids->EOF_())
        return 0;
    const std::optional<lesson::Record> r = lesson::readRecord(*FDb, id);
    return r && sameTexts(*r, SeedRecord()) ? id : 0;
}

bool LessonSession::HoldsOnlySeed() const
{
    try {
        return LoneSeed() > 0;
    } catch (const std::exception &) {
        return false;   // unreadable: the list says so on its own
    }
}

// The seed gives way to the first record of the teacher's own. Failing that (a full
// disk), it stays: the record added is written all the same.
bool LessonSession::DropSeed(std::int64_t id)
{
    try {
        lesson::deleteRecord(*FDb, id);
    } catch (const std::exception &) {
        return false;
    }
    if (!ListFollowsEdits())
        Tell({ListChange::Kind::Reload});
    else if (const int from = FList.remove(id); from >= 0)
        Tell({ListChange::Kind::Removed, from, -1, id});
    return true;
}

lesson::Record LessonSession::Load(std::int64_t id)
{
    FCurrent = id;
    lesson::Record r = lesson::readRecordRequired(*FDb, id);
    TakeLoaded(r);
    return r;
}

std::optional<lesson::Record> LessonSession::Regenerate()
{
    lesson::compact(*FDb);
    std::optional<lesson::Record> r = lesson::readFirstRecord(*FDb);
    if (r)
        TakeLoaded(*r);
    return r;
}

void LessonSession::ClearRecord()
{
    FCurrent = 0;
    FChosen = 0;
    FLoaded = {};
    FPicture.clear();
    FLoadedPicture.clear();
    FPrevious.reset();
}

std::string LessonSession::PictureForWrite() const
{
    return FPicture.empty() ? platform::PlaceholderJpeg().toStdString() : FPicture;
}

std::string LessonSession::FieldBytes(Field f, const std::optional<std::string> &edit) const
{
    return edit ? *edit : FLoaded[std::size_t(f)].value_or(std::string());
}

lesson::RecordFields LessonSession::FieldsForWrite(const FieldEdits &edits) const
{
    lesson::RecordFields f;
    for (int i = 0; i < kFieldCount; ++i)
        *fieldOf(f, i) = FieldBytes(Field(i), edits[std::size_t(i)]);
    return f;
}

// A list the edits cannot follow (no identity row to list records with, or a record
// listed twice) is read again whole, as it always was.
bool LessonSession::ListFollowsEdits() const
{
    return FIdentity && FList.exact();
}

ListChange LessonSession::ListedAt(int position, std::int64_t id, const lesson::RecordFields &f) const
{
    ListChange c;
    c.kind = ListChange::Kind::Inserted;
    c.to = position;
    c.id = id;
    c.texts = f;
    return c;
}

ListChange LessonSession::AddRecord(const FieldEdits &edits)
{
    const lesson::RecordFields f = FieldsForWrite(edits);
    FCurrent = lesson::addRecord(*FDb, f, PictureForWrite());
    TakeWritten(f);
    if (!ListFollowsEdits())
        return {ListChange::Kind::Reload};
    return ListedAt(FList.insert(FCurrent, f.lp), FCurrent, f);
}

LessonSession::SaveResult LessonSession::SaveRecord(const FieldEdits &edits)
{
    const lesson::RecordFields f = FieldsForWrite(edits);
    SaveResult r;
    r.found = lesson::saveRecord(*FDb, FCurrent, f, PictureForWrite());
    if (r.found)
        TakeWritten(f);
    if (!ListFollowsEdits())
        r.change.kind = ListChange::Kind::Reload;
    else if (!r.found)
        r.change = {ListChange::Kind::Removed, FList.remove(FCurrent), -1, FCurrent};
    else if (const auto [from, to] = FList.update(FCurrent, f.lp); from >= 0)
        r.change = {ListChange::Kind::Moved, from, to, FCurrent, f};
    else
        r.change.kind = ListChange::Kind::Reload;   // saved, but not listed before
    if (r.change.kind == ListChange::Kind::Removed && r.change.from < 0)
        r.change.kind = ListChange::Kind::None;
    return r;
}

ListChange LessonSession::DeleteRecord()
{
    lesson::deleteRecord(*FDb, FCurrent);
    const std::int64_t id = FCurrent;
    FCurrent = 0;
    if (!ListFollowsEdits())
        return {ListChange::Kind::Reload};
    const int from = FList.remove(id);
    if (from < 0)
        return {};
    return {ListChange::Kind::Removed, from, -1, id};
}

// The last row gone leaves no current row.
void LessonSession::Tell(const ListChange &change)
{
    if (change.kind == ListChange::Kind::Removed && FList.size() == 0)
        SetRow(0);
    if (FView)
        FView->ListChanged(change);
}

bool LessonSession::Add(const FieldEdits &edits)
{
    std::int64_t seed = 0;
    try {
        seed = LoneSeed();
    } catch (const std::exception &) {
        // Unreadable: nothing is dropped.
    }
    Tell(AddRecord(edits));
    return seed > 0 && seed != FCurrent && DropSeed(seed);
}

bool LessonSession::Save(const FieldEdits &edits)
{
    const SaveResult r = SaveRecord(edits);
    Tell(r.change);
    return r.found;
}

void LessonSession::Delete()
{
    Tell(DeleteRecord());
}

} // namespace editor

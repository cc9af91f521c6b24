#include "LessonSession.h"

#include "LessonCopy.h"
#include "LessonIdentity.h"
#include "PlaceholderJpeg.h"
#include "SQLiteTable3.h"

#include <exception>

#include <QFile>
#include <sqlite3.h>

#ifndef ORLIK_DEFAULT_AUTHOR_CODE
#define ORLIK_DEFAULT_AUTHOR_CODE "kaligrafowy"
#endif

namespace editor {

namespace {

std::string *fieldOf(lesson::RecordFields &f, int i)
{
    std::string *const all[kFieldCount] = {&f.lp,     &f.werset1, &f.werset2, &f.muzyk1,
                                           &f.muzyk2, &f.znak1,   &f.znak2};
    return all[i];
}

} // namespace

const char *DefaultAuthorCode()
{
    return ORLIK_DEFAULT_AUTHOR_CODE;
}

void LessonSession::CreateLesson(const std::string &path)
{
    TSQLiteDatabase fresh(path);
    lesson::createNewLesson(fresh);
}

bool LessonSession::Open(const std::string &path)
{
    Close();
    auto db = std::make_shared<TSQLiteDatabase>(path);
    const bool repaired = lesson::repairIfNeeded(*db);
    // The store opens a file it may not write for reading only; a folder it may not
    // write would fail at the first write, when the journal is made.
    m_readOnly = sqlite3_db_readonly(db->Handle(), "main") == 1 ||
                 !LessonWritable(QFile::decodeName(QByteArray::fromStdString(path)));
    m_db = std::move(db);
    return repaired;
}

void LessonSession::Close()
{
    m_db.reset();
    m_identity.reset();
    m_list.clear();
    m_locked = true;
    m_readOnly = false;
    ClearRecord();
}

ListState LessonSession::ReadList(lesson::ListRows &rows)
{
    m_list.clear();
    try {
        rows = lesson::readList(*m_db);
        if (rows.empty())
            return lesson::hasRecords(*m_db) ? ListState::Unreadable : ListState::Empty;
    } catch (const std::exception &) {
        return ListState::Unreadable;
    }
    m_identity = rows.identity();
    m_list.reset(rows);
    return ListState::Listed;
}

void LessonSession::ReadIdentity()
{
    if (m_db->TableExists("autor"))
        if (auto row = lesson::readIdentity(*m_db))
            m_identity = std::move(row);
}

bool LessonSession::TryUnlock(const std::string &authorCode)
{
    if (!m_db || m_readOnly)
        return false;   // nothing to unlock without a lesson, nor in one that cannot be written
    if (identity::AuthorCodeUnlocks(m_identity ? m_identity->kod1 : std::string(), authorCode))
        m_locked = false;
    return !m_locked;
}

bool LessonSession::SaveIdentity(const std::string &authorCode, const std::string &lessonName)
{
    if (!m_identity)
        return false;
    const std::int64_t id2 = std::stoll(m_identity->ID2);
    const identity::IdentityRow row = identity::MakeIdentityRow(authorCode, lessonName);
    lesson::saveIdentity(*m_db, id2, row.kod1, row.kod2, row.lekcja);
    m_identity->kod1 = row.kod1;
    m_identity->kod2 = row.kod2;
    m_identity->lekcja = row.lekcja;
    return true;
}

void LessonSession::TakeLoaded(const lesson::Record &r)
{
    m_current = r.ID;
    lesson::RecordFields f{r.lp, r.werset1, r.werset2, r.muzyk1, r.muzyk2, r.znak1, r.znak2};
    for (int i = 0; i < kFieldCount; ++i)
        m_loaded[std::size_t(i)] = *fieldOf(f, i);
    m_picture = r.picture;
}

lesson::Record LessonSession::Load(std::int64_t id)
{
    m_current = id;
    lesson::Record r = lesson::readRecordRequired(*m_db, id);
    TakeLoaded(r);
    return r;
}

std::optional<lesson::Record> LessonSession::Regenerate()
{
    lesson::compact(*m_db);
    std::optional<lesson::Record> r = lesson::readFirstRecord(*m_db);
    if (r)
        TakeLoaded(*r);
    return r;
}

void LessonSession::ClearRecord()
{
    m_current = 0;
    m_loaded = {};
    m_picture.clear();
}

std::string LessonSession::PictureForWrite() const
{
    return m_picture.empty() ? platform::PlaceholderJpeg().toStdString() : m_picture;
}

std::string LessonSession::FieldBytes(Field f, const std::optional<std::string> &edit) const
{
    return edit ? *edit : m_loaded[std::size_t(f)].value_or(std::string());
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
    return m_identity && m_list.exact();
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

ListChange LessonSession::Add(const FieldEdits &edits)
{
    const lesson::RecordFields f = FieldsForWrite(edits);
    m_current = lesson::addRecord(*m_db, f, PictureForWrite());
    if (!ListFollowsEdits())
        return {ListChange::Kind::Reload};
    return ListedAt(m_list.insert(m_current, f.lp), m_current, f);
}

LessonSession::SaveResult LessonSession::Save(const FieldEdits &edits)
{
    const lesson::RecordFields f = FieldsForWrite(edits);
    SaveResult r;
    r.found = lesson::saveRecord(*m_db, m_current, f, PictureForWrite());
    if (!ListFollowsEdits())
        r.change.kind = ListChange::Kind::Reload;
    else if (!r.found)
        r.change = {ListChange::Kind::Removed, m_list.remove(m_current), -1, m_current};
    else if (const auto [from, to] = m_list.update(m_current, f.lp); from >= 0)
        r.change = {ListChange::Kind::Moved, from, to, m_current, f};
    else
        r.change.kind = ListChange::Kind::Reload;   // saved, but not listed before
    if (r.change.kind == ListChange::Kind::Removed && r.change.from < 0)
        r.change.kind = ListChange::Kind::None;
    return r;
}

ListChange LessonSession::Delete()
{
    lesson::deleteRecord(*m_db, m_current);
    const std::int64_t id = m_current;
    m_current = 0;
    if (!ListFollowsEdits())
        return {ListChange::Kind::Reload};
    const int from = m_list.remove(id);
    if (from < 0)
        return {};
    return {ListChange::Kind::Removed, from, -1, id};
}

} // namespace editor

/*
 * Walks a lesson through the steps a program takes: open it, let the lesson layer repair it, read
 * every column to count rows, run the list query to collect IDs, then read up to maxRecords
 * records by ID and decode each picture. stage names the step in progress and is cleared once the
 * step passes, so a thrown ESQLiteException or ENotALesson leaves the failing step's name in the
 * report. Per-record failures are counted and do not end the run.
 */
#include "LessonReader.h"

#include "Jpeg.h"
#include "LessonFormat.h"
#include "MemoryStream.h"
#include "SQLiteTable3.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace robust {

namespace {

const char *const kListed[] = {"ID", "lp", "werset1", "werset2", "muzyk1", "muzyk2",
                               "znak1", "znak2", "ID2", "kod1", "kod2", "lekcja"};
const char *const kRecordFields[] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"};

// recordsRead goes up before the picture is touched, so a record whose picture is refused still
// counts as read.
void readRecord(TSQLiteDatabase &db, std::int64_t id, ReadReport &r)
{
    auto t = db.GetTable(lesson::selectRecordSql(id));
    t->MoveFirst();
    const int idCol = t->FieldIndex("ID");
    (void)t->FieldAsInteger(static_cast<std::uint32_t>(idCol));
    for (const char *f : kRecordFields)
        (void)t->FieldAsString(static_cast<std::uint32_t>(t->FieldIndex(f)));
    ++r.recordsRead;
    const auto pic = static_cast<std::uint32_t>(t->FieldIndex("picture"));
    if (t->FieldIsNull(pic))
        return;
    TMemoryStream *s = t->FieldAsBlob(pic);
    // A non-null picture whose stream comes back null is skipped without counting.
    if (!s)
        return;
    s->SetPosition(0);
    QByteArray bytes(static_cast<qsizetype>(s->Size()), Qt::Uninitialized);
    s->Read(bytes.data(), s->Size());
    try {
        const QImage img = platform::decodeJpeg(bytes);
        // A decode that yields an empty image counts neither as shown nor as an error.
        if (img.width() > 0 && img.height() > 0)
            ++r.picturesShown;
    } catch (const platform::JpegError &) {
        ++r.pictureErrors;
    }
}

} // namespace

ReadReport readLesson(const std::string &path, int maxRecords)
{
    ReadReport r;
    try {
        r.stage = "open";
        auto db = std::make_shared<TSQLiteDatabase>(path);
        r.opened = true;
        r.stage = "repair";
        r.repaired = lesson::repairIfNeeded(*db);
        // A repaired lesson is returned at once without listing.
        if (r.repaired) {
            r.stage.clear();
            return r;
        }
        r.stage = "count";
        auto all = db->GetTable(lesson::kSelectAll);
        all->MoveFirst();
        // An empty lesson ends here without error, with listed left at 0.
        if (all->Count() <= 0) {
            r.stage.clear();
            return r;
        }
        r.stage = "list";
        auto list = db->GetTable(lesson::kListQuery);
        list->MoveFirst();
        std::vector<std::int64_t> ids;
        while (!list->EOF_()) {
            for (const char *f : kListed)
                (void)list->FieldByName(f);
            ++r.listed;
            // Listing reads IDs as text; a record ID that is not a number stays unread.
            try {
                ids.push_back(list->FieldAsInteger(static_cast<std::uint32_t>(list->FieldIndex("ID"))));
            } catch (const ESQLiteException &) {
                ++r.recordErrors;
            }
            list->Next();
        }
        r.stage.clear();
        // Bounds by index: with 5 IDs and maxRecords 3, IDs 0 to 2 are read; 0 reads none.
        for (std::size_t i = 0; i < ids.size() && int(i) < maxRecords; ++i) {
            try {
                readRecord(*db, ids[i], r);
            } catch (const ESQLiteException &) {
                ++r.recordErrors;
            }
        }
    } catch (const ESQLiteException &e) {
        r.error = e.what();
        if (r.error.empty())
            r.error = "(empty message)";
    } catch (const lesson::ENotALesson &e) {
        r.error = e.what();
    }
    return r;
}

} // namespace robust

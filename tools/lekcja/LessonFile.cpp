/*
 * Opens a lesson only after checking the file itself, then reads records, identity rows and
 * pictures straight through the SQLite C API, so stored texts and blobs come back with every byte,
 * zero bytes included. A local Statement wrapper prepares, steps and finalizes one query and
 * raises the database's own error on failure. StoredPictures instead keeps one statement prepared
 * across reads, resetting and rebinding it for each id. replaceIdentity deletes and reinserts
 * identity rows and relies on the caller's transaction.
 */
#include "LessonFile.h"

#include "Errors.h"
#include "LessonFormat.h"
#include "TextCodec.h"
#include "StoreErrors.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace lekcja {

std::string fileBytes(const QString &path)
{
    return platform::pathBytes(path).toStdString();
}

// The file checks run before any database object is made, so a missing path or a folder is
// reported with its own message rather than handed to the open call.
std::shared_ptr<TSQLiteDatabase> openExistingLesson(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw NotALessonError(QStringLiteral("„%1” jest katalogiem, a nie plikiem lekcji").arg(path));
    if (info.exists() && !info.isFile())
        throw NotALessonError(QStringLiteral("„%1” nie jest zwykłym plikiem, więc nie jest lekcją").arg(path));
    if (!info.isFile())
        throw NotALessonError(QStringLiteral("nie ma pliku lekcji „%1”").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw NotALessonError(QStringLiteral("nie można odczytać pliku „%1”: %2").arg(path, f.errorString()));
    // The length 16 takes in the zero byte that ends the SQLite header text.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw NotALessonError(QStringLiteral("plik „%1” nie jest bazą SQLite, więc nie jest lekcją").arg(path));
    f.close();
    try {
        auto db = std::make_shared<TSQLiteDatabase>(fileBytes(path));
        if (lesson::lessonKind(*db) != lesson::LessonKind::Lesson)
            throw NotALessonError(QStringLiteral("plik „%1” nie ma tabeli mowa, więc nie jest lekcją").arg(path));
        return db;
    } catch (const ESQLiteException &e) {
        throw NotALessonError(QStringLiteral("nie można otworzyć lekcji „%1”: %2").arg(path, QString::fromStdString(lesson::StoreErrorSentence(e))));
    }
}

namespace {

// Copying is deleted because two copies would finalize the same statement handle.
class Statement {
public:
    Statement(TSQLiteDatabase &db, const char *sql) : FDb(db), FSql(sql)
    {
        // SQL with no statement in it prepares with SQLITE_OK but a null handle, hence the second
        // check.
        if (sqlite3_prepare_v2(db.Handle(), sql, -1, &FSt, nullptr) != SQLITE_OK || !FSt)
            db.RaiseError("Could not prepare SQL statement", sql);
    }
    ~Statement() { sqlite3_finalize(FSt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return FSt; }
    // Returns true for each row and false at the end; any other result code raises.
    bool step()
    {
        const int rc = sqlite3_step(FSt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            FDb.RaiseError("Error executing SQL statement", FSql);
        return false;
    }
    // Reading the value as a blob keeps zero bytes; NULL gives nullopt, and an empty value gives
    // an empty string, so the two stay apart.
    std::optional<std::string> value(int column) const
    {
        if (sqlite3_column_type(FSt, column) == SQLITE_NULL)
            return std::nullopt;
        const auto *p = static_cast<const char *>(sqlite3_column_blob(FSt, column));
        const int n = sqlite3_column_bytes(FSt, column);
        return p && n > 0 ? std::string(p, std::size_t(n)) : std::string();
    }
private:
    TSQLiteDatabase &FDb;
    const char *FSql;
    sqlite3_stmt *FSt = nullptr;
};

} // namespace

void forEachStoredRow(TSQLiteDatabase &db, const std::function<void(const StoredRow &)> &visit)
{
    Statement st(db, lesson::kExportRowsQuery);   // ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2
    // One row object is reused: each step overwrites the id and all seven texts, so visit sees
    // only the current record and must copy what it keeps.
    StoredRow row;
    while (st.step()) {
        row.id = sqlite3_column_int64(st.get(), 0);
        for (int c = 0; c < 7; ++c)
            row.texts[std::size_t(c)] = st.value(1 + c);
        visit(row);
    }
}

std::vector<StoredIdentity> readStoredIdentity(TSQLiteDatabase &db)
{
    std::vector<StoredIdentity> rows;
    if (!db.TableExists("autor"))
        return rows;
    Statement st(db, lesson::kIdentityQuery);   // ID2, kod1, kod2, lekcja
    while (st.step()) {
        StoredIdentity row;
        row.id2 = sqlite3_column_int64(st.get(), 0);
        for (int c = 0; c < 3; ++c)
            row.texts[std::size_t(c)] = st.value(1 + c);
        rows.push_back(std::move(row));
    }
    return rows;
}

void replaceIdentity(TSQLiteDatabase &db, const std::vector<StoredIdentity> &rows)
{
    // Every existing identity row goes first, so afterwards the table holds exactly the rows
    // given.
    db.ExecSQL(lesson::kDeleteIdentityRows);
    Statement st(db, lesson::kInsertIdentityRow);
    for (const StoredIdentity &row : rows) {
        // An absent id2 binds NULL so SQLite assigns it; any failed bind raises before the step
        // runs.
        bool ok = (row.id2 ? sqlite3_bind_int64(st.get(), 1, *row.id2) : sqlite3_bind_null(st.get(), 1)) == SQLITE_OK;
        for (int c = 0; c < 3; ++c) {
            const std::optional<std::string> &t = row.texts[std::size_t(c)];
            // SQLITE_STATIC needs the text to outlive the step, which holds because rows stays
            // alive for the whole loop.
            ok &= (t ? sqlite3_bind_text64(st.get(), 2 + c, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8)
                     : sqlite3_bind_null(st.get(), 2 + c)) == SQLITE_OK;
        }
        if (!ok)
            db.RaiseError("Error binding parameter to statement", lesson::kInsertIdentityRow);
        st.step();
        // Resetting and clearing lets the same prepared statement insert the next row.
        sqlite3_reset(st.get());
        sqlite3_clear_bindings(st.get());
    }
}

StoredPictures::StoredPictures(TSQLiteDatabase &db) : FDb(db) {}

StoredPictures::~StoredPictures()
{
    sqlite3_finalize(FSt);
}

std::optional<std::string_view> StoredPictures::read(std::int64_t id)
{
    // Prepared at the first record, so a lesson without records reads nothing; a failure
    // names the query as it reads for this record.
    if (!FSt && (sqlite3_prepare_v2(FDb.Handle(), lesson::kPictureByIdQuery, -1, &FSt, nullptr) != SQLITE_OK || !FSt))
        FDb.RaiseError("Could not prepare SQL statement", lesson::selectPictureSql(id));
    // Reset before binding because the previous read left the statement stepped; this is also why
    // the previous view stops being valid.
    sqlite3_reset(FSt);
    sqlite3_bind_int64(FSt, 1, id);
    const int rc = sqlite3_step(FSt);
    // An id with no record and a NULL picture both give nullopt.
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(FSt, 0) == SQLITE_NULL))
        return std::nullopt;
    if (rc != SQLITE_ROW)
        FDb.RaiseError("Error executing SQL statement", lesson::selectPictureSql(id));
    const auto *p = static_cast<const char *>(sqlite3_column_blob(FSt, 0));
    const int n = sqlite3_column_bytes(FSt, 0);
    // An empty blob gives an empty view, not nullopt.
    return p && n > 0 ? std::string_view(p, std::size_t(n)) : std::string_view();
}

} // namespace lekcja

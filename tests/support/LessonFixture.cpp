/*
 * Writes and reads lesson files with direct sqlite3 calls. Conn and Stmt wrap a connection and a
 * prepared statement so each is closed or finalized on every exit, including a thrown error. The
 * insert helpers bind each optional field as NULL or as its value and step once, and every public
 * function opens its own Conn on the path. column() turns one result cell into a RawValue holding
 * its storage class and exact bytes, and readValue, query, countRows and snapshot are built on it.
 * RawLock keeps its own connection inside an exclusive transaction until it is destroyed.
 */
#include "LessonFixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace fixture {

const char *const kCreateMowa =
    "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
    "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
    "Picture BLOB COLLATE NOCASE);";
const char *const kCreateAutor =
    "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));";

namespace {

// Appends SQLite's latest error text for the handle, or "no handle" when there is none.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error("fixture: " + what + ": " + (db ? sqlite3_errmsg(db) : "no handle"));
}

// One raw connection, closed on every path.
class Conn {
public:
    explicit Conn(const std::string &path)
    {
        // sqlite3_open can return a handle even when it fails, so the message is read from that
        // handle before it is closed.
        if (sqlite3_open(path.c_str(), &FDb) != SQLITE_OK) {
            std::string msg = FDb ? sqlite3_errmsg(FDb) : "no handle";
            sqlite3_close(FDb);
            throw std::runtime_error("fixture: open " + path + ": " + msg);
        }
    }
    ~Conn() { sqlite3_close(FDb); }
    Conn(const Conn &) = delete;
    Conn &operator=(const Conn &) = delete;
    sqlite3 *get() const { return FDb; }

    void exec(const std::string &sql)
    {
        char *err = nullptr;
        // The error text is allocated by SQLite and must be freed before throwing; the thrown
        // message includes the SQL itself.
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("fixture: " + sql + ": " + msg);
        }
    }

private:
    sqlite3 *FDb = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3 *db, const std::string &sql) : FDb(db)
    {
        // SQL that holds no statement (empty or comments only) prepares successfully but gives a
        // null statement; that counts as a failure here.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &FSt, nullptr) != SQLITE_OK || !FSt)
            fail(db, "prepare " + sql);
    }
    ~Stmt() { sqlite3_finalize(FSt); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    sqlite3_stmt *get() const { return FSt; }

    void bindText(int i, const std::optional<std::string> &v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, and the explicit length keeps embedded
        // zero bytes.
        int rc = v ? sqlite3_bind_text(FSt, i, v->data(), static_cast<int>(v->size()),
                                       SQLITE_TRANSIENT)
                   : sqlite3_bind_null(FSt, i);
        if (rc != SQLITE_OK)
            fail(FDb, "bind");
    }
    void bindBlob(int i, const std::optional<std::string> &v)
    {
        int rc = SQLITE_OK;
        // nullopt stores NULL, while "" stores a zero-length BLOB, so a test can tell the two
        // apart.
        if (!v)
            rc = sqlite3_bind_null(FSt, i);
        else if (v->empty())
            rc = sqlite3_bind_zeroblob(FSt, i, 0);
        else
            rc = sqlite3_bind_blob(FSt, i, v->data(), static_cast<int>(v->size()),
                                   SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail(FDb, "bind");
    }
    void bindId(int i, const std::optional<std::int64_t> &v)
    {
        int rc = v ? sqlite3_bind_int64(FSt, i, *v) : sqlite3_bind_null(FSt, i);
        if (rc != SQLITE_OK)
            fail(FDb, "bind");
    }
    // Expects the statement to finish in a single step; a statement that returns a row fails here.
    void runToEnd()
    {
        if (sqlite3_step(FSt) != SQLITE_DONE)
            fail(FDb, "step");
    }

private:
    sqlite3 *FDb;
    sqlite3_stmt *FSt = nullptr;
};

std::int64_t insertRecord(Conn &c, const RawRecord &r)
{
    // "picture" matches the declared "Picture" because SQLite column names are case-insensitive.
    Stmt st(c.get(), "INSERT INTO mowa (ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, "
                     "picture) VALUES (?,?,?,?,?,?,?,?,?)");
    // With nullopt the INTEGER PRIMARY KEY gets the next free rowid.
    st.bindId(1, r.id);
    st.bindText(2, r.lp);
    st.bindText(3, r.werset1);
    st.bindText(4, r.werset2);
    st.bindText(5, r.muzyk1);
    st.bindText(6, r.muzyk2);
    st.bindText(7, r.znak1);
    st.bindText(8, r.znak2);
    st.bindBlob(9, r.picture);
    st.runToEnd();
    // Because ID is an INTEGER PRIMARY KEY, the new rowid is also the row's ID.
    return sqlite3_last_insert_rowid(c.get());
}

std::int64_t insertIdentity(Conn &c, const RawIdentity &i)
{
    Stmt st(c.get(), "INSERT INTO autor (ID2, kod1, kod2, lekcja) VALUES (?,?,?,?)");
    st.bindId(1, i.id2);
    st.bindText(2, i.kod1);
    st.bindText(3, i.kod2);
    st.bindText(4, i.lekcja);
    st.runToEnd();
    return sqlite3_last_insert_rowid(c.get());
}

RawValue column(sqlite3_stmt *st, int i)
{
    RawValue v;
    v.type = sqlite3_column_type(st, i);
    // A zero-length blob keeps type BLOB with empty bytes, which is how it differs from NULL.
    if (v.type == SQLITE_BLOB) {
        const void *p = sqlite3_column_blob(st, i);
        int n = sqlite3_column_bytes(st, i);
        if (p && n > 0)
            v.bytes.assign(static_cast<const char *>(p), static_cast<size_t>(n));
    } else if (v.type != SQLITE_NULL) {
        // Text (and the text form of numbers) with its full length, zero bytes kept.
        const unsigned char *p = sqlite3_column_text(st, i);
        // The length is read after the text call, so it is the length of the text form, e.g.
        // integer 42 gives type 1 and bytes "42".
        int n = sqlite3_column_bytes(st, i);
        if (p && n > 0)
            v.bytes.assign(reinterpret_cast<const char *>(p), static_cast<size_t>(n));
    }
    return v;
}

} // namespace

void writeLesson(const std::string &path, const RawLesson &lesson)
{
    // The journal goes as well, so a leftover journal from an earlier file cannot be applied to
    // the new one.
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    Conn c(path);
    c.exec(kCreateMowa);
    if (lesson.withAutorTable)
        c.exec(kCreateAutor);
    // Rows go in as one transaction. If an insert throws, Conn closes with the transaction still
    // open, SQLite rolls the rows back, and only the empty tables remain.
    c.exec("BEGIN");
    for (const auto &r : lesson.records)
        insertRecord(c, r);
    // Identities are skipped when the autor table was not created.
    if (lesson.withAutorTable)
        for (const auto &i : lesson.identities)
            insertIdentity(c, i);
    c.exec("COMMIT");
}

std::int64_t insertRecord(const std::string &path, const RawRecord &r)
{
    Conn c(path);
    return insertRecord(c, r);
}

std::int64_t insertIdentity(const std::string &path, const RawIdentity &i)
{
    Conn c(path);
    return insertIdentity(c, i);
}

void rawExec(const std::string &path, const std::string &sql)
{
    Conn c(path);
    c.exec(sql);
}

RawValue readValue(const std::string &path, const std::string &table, const std::string &column,
                   std::int64_t rowid)
{
    Conn c(path);
    // Table and column names go into the SQL text as quoted identifiers; only the rowid is bound.
    Stmt st(c.get(), "SELECT \"" + column + "\" FROM \"" + table + "\" WHERE rowid=?");
    st.bindId(1, rowid);
    // Only the first matching row is read.
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        throw std::runtime_error("fixture: no row " + std::to_string(rowid) + " in " + table);
    return fixture::column(st.get(), 0);
}

std::vector<std::vector<RawValue>> query(const std::string &path, const std::string &sql)
{
    Conn c(path);
    Stmt st(c.get(), sql);
    std::vector<std::vector<RawValue>> rows;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::vector<RawValue> row;
        for (int i = 0, n = sqlite3_column_count(st.get()); i < n; ++i)
            row.push_back(fixture::column(st.get(), i));
        rows.push_back(std::move(row));
    }
    // Any step result other than DONE after the rows raises an error that names the SQL.
    if (rc != SQLITE_DONE)
        fail(c.get(), "step " + sql);
    return rows;
}

std::int64_t countRows(const std::string &path, const std::string &table)
{
    auto rows = query(path, "SELECT count(*) FROM \"" + table + "\"");
    // count(*) comes back as an integer whose text form column() gives, e.g. 3 rows yields "3",
    // which is parsed to 3.
    return std::stoll(rows.at(0).at(0).bytes);
}

RawLock::RawLock(const std::string &path)
{
    if (sqlite3_open(path.c_str(), &FDb) != SQLITE_OK) {
        sqlite3_close(FDb);
        throw std::runtime_error("fixture: cannot open " + path);
    }
    char *err = nullptr;
    // EXCLUSIVE takes the write lock at once and holds it until the destructor, so other
    // connections meet a locked file immediately.
    if (sqlite3_exec(FDb, "BEGIN EXCLUSIVE", nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        sqlite3_close(FDb);
        throw std::runtime_error("fixture: cannot lock " + path + ": " + msg);
    }
}

RawLock::~RawLock()
{
    // Nothing was written, so the rollback only releases the lock; its result is ignored.
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(FDb);
}

std::string snapshot(const std::string &path)
{
    std::string out;
    // The autor query is always run, so a lesson written without the autor table makes snapshot
    // throw.
    for (const char *sql : {"SELECT * FROM mowa ORDER BY ID", "SELECT * FROM autor ORDER BY ID2"})
        for (const auto &row : query(path, sql)) {
            for (const auto &v : row)
                out += std::to_string(v.type) + ":" + v.bytes + "|";
            out += "\n";
        }
    return out;
}

} // namespace fixture

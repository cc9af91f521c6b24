// The access layer over arbitrary database bytes: the programs' read path (open,
// repair, count, list, record reads, pictures) raises ESQLiteException or reads.
#include "FuzzCommon.h"
#include "LessonReader.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {
// The one database file every input is written to; orlikFuzzInit sets it once.
std::string g_path;

// Builds a small lesson with sqlite3, runs the optional extra SQL, and returns the file's bytes;
// the file is removed both before and after.
std::string seedLesson(const char *extra)
{
    const std::string p = fuzz::tempPath("_seed.db");
    fuzz::removeDatabase(p);
    sqlite3 *db = nullptr;
    sqlite3_open(p.c_str(), &db);
    // A 512-byte page keeps the seeds small. mowa gets one plain record and one with sound names,
    // marks and a picture blob, and autor gets one row.
    sqlite3_exec(db,
                 "PRAGMA page_size=512;"
                 "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
                 "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
                 "Picture BLOB COLLATE NOCASE);"
                 "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));"
                 "INSERT INTO mowa VALUES (NULL,'111','Fraza tekstu nr. 1','Fraza tekstu nr. 2',NULL,NULL,NULL,NULL,NULL);"
                 "INSERT INTO mowa VALUES (NULL,'002','3A1F0B','x','a.wav','b.wav','1','2',x'FFD8FFE000104A464946');"
                 "INSERT INTO autor VALUES (NULL,'9F0AC61B3D','A05F19C8','lekcja nr.001');",
                 nullptr, nullptr, nullptr);
    // The extra SQL lets a seed drop, reshape or add tables, indexes and views.
    if (extra)
        sqlite3_exec(db, extra, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes;
    if (std::FILE *f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    // The companion files go too, so the next seed starts from nothing.
    fuzz::removeDatabase(p);
    return bytes;
}
} // namespace

void orlikFuzzInit(int *, char ***)
{
    g_path = fuzz::tempPath("_lesson.db");
}

std::vector<std::string> orlikFuzzSeeds()
{
    // The seeds are a complete lesson, one without autor, one with a second autor row, one with
    // mowa rebuilt using other column types, and one with an index and a view. The last seed is
    // only the SQLite file header.
    return {seedLesson(nullptr), seedLesson("DROP TABLE autor;"),
            seedLesson("INSERT INTO autor VALUES (NULL,'1','2','3');"),
            seedLesson("DROP TABLE mowa; CREATE TABLE mowa (ID TEXT, lp INTEGER, picture TEXT);"
                       "INSERT INTO mowa VALUES ('x', 5, 'y');"),
            seedLesson("CREATE INDEX i ON mowa(lp); CREATE VIEW v AS SELECT * FROM mowa;"),
            std::string("SQLite format 3\0", 16)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Clearing first keeps a journal or WAL left by an earlier input from being read together with
    // this one.
    fuzz::removeDatabase(g_path);
    // An input that cannot be written is skipped.
    if (!fuzz::writeBytes(g_path, data, size))
        return 0;
    (void)robust::readLesson(g_path, 8);
    // Removed again, so no files are left after the last input.
    fuzz::removeDatabase(g_path);
    return 0;
}

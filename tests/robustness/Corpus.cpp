/*
 * Builds deterministic corpora of broken and hostile inputs: byte cases for JPEG, INI and RTF
 * readers, lesson databases written into a folder, and sound names together with the files,
 * folders, FIFO and links they should resolve against. Every random case uses std::mt19937 with a
 * fixed seed, so each run produces the same bytes. The lesson corpus starts from one good lesson
 * written through the fixture, damages copies of its bytes by truncation, byte flips and zeroing,
 * and then adds valid SQLite files of the wrong shape by running SQL through fixture::rawExec.
 * Each generator returns named cases; a lesson case also carries its path and a listable flag.
 */
#include "Corpus.h"

#include <QCryptographicHash>

#include "LessonFixture.h"

#include <sqlite3.h>
#include <turbojpeg.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace corpus {

// Creates or truncates the file. An empty array skips fwrite and leaves an empty file; a failed
// open or a short write throws runtime_error with the path.
void writeFile(const std::string &path, const QByteArray &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("corpus: cannot write " + path);
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, bytes.size(), f) != size_t(bytes.size())) {
        std::fclose(f);
        throw std::runtime_error("corpus: short write " + path);
    }
    std::fclose(f);
}

// Reads the whole file in 64 KiB chunks. A file that cannot be opened gives an empty array, the
// same as an empty file.
QByteArray readFile(const std::string &path)
{
    QByteArray out;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, qsizetype(n));
    std::fclose(f);
    return out;
}

// For anything that is not a regular file, it returns the marker "<0>" if nothing exists at the
// path and "<1>" if something does, such as a folder or FIFO. A regular file gets the SHA-256 of
// its contents.
QByteArray hashOf(const std::string &path)
{
    namespace fs = std::filesystem;
    if (!fs::is_regular_file(path))
        return QByteArray("<" + QByteArray::number(int(fs::exists(path))) + ">");
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// Fills an RGB gradient, with each channel wrapping through the unsigned char cast, and compresses
// it with 4:2:0 subsampling at quality 85. Pitch 0 tells TurboJPEG the rows are packed at width *
// 3 bytes.
QByteArray goodJpeg(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x + y) * 3);
        }
    tjhandle h = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(h, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) != 0) {
        tjDestroy(h);
        throw std::runtime_error("corpus: JPEG encoding failed");
    }
    // The bytes are copied out of TurboJPEG's buffer before tjFree releases it.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

// Rewrites the height and width in the first start-of-frame segment and leaves everything else
// alone, so a valid stream can claim an impossible size. It gives the input back unchanged if a
// byte where a marker should start is not 0xFF, or if no frame header is found in range.
QByteArray patchJpegSize(QByteArray jpeg, int width, int height)
{
    // Walk the markers to the first frame header (SOF0..SOF15 except DHT/JPG/DAC).
    qsizetype i = 2;
    // The loop condition guarantees that bytes i to i + 9 exist, which covers the writes up to i +
    // 8.
    while (i + 9 < jpeg.size()) {
        if (uchar(jpeg[i]) != 0xFF)
            return jpeg;
        uchar m = uchar(jpeg[i + 1]);
        // The segment length is big-endian and counts its own two bytes but not the marker, hence
        // the step of 2 + len below.
        int len = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // 0xC0 to 0xCF are frame headers, except 0xC4, 0xC8 and 0xCC.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // A frame header holds marker (2 bytes), length (2) and precision (1), then height and
            // width as big-endian 16-bit values at i + 5 and i + 7. Only 16 bits fit, so 65535 is
            // the largest size that can be stored.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
        i += 2 + len;
    }
    return jpeg;
}

// All damaged cases derive from one 64x48 image, so each differs from a decodable JPEG in a single
// known way.
std::vector<BytesCase> jpegCases()
{
    const QByteArray good = goodJpeg(64, 48);
    std::vector<BytesCase> c;
    c.push_back({"empty", QByteArray()});
    c.push_back({"one_byte", QByteArray(1, '\xFF')});
    c.push_back({"soi_only", QByteArray("\xFF\xD8", 2)});
    c.push_back({"soi_eoi", QByteArray("\xFF\xD8\xFF\xD9", 4)});
    c.push_back({"text", QByteArray("To nie jest obraz, tylko tekst.\n")});
    c.push_back({"png_signature", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)});
    c.push_back({"bmp", QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14)});
    c.push_back({"zero_size", patchJpegSize(good, 0, 0)});
    c.push_back({"zero_width", patchJpegSize(good, 0, 48)});
    c.push_back({"zero_height", patchJpegSize(good, 64, 0)});
    c.push_back({"huge_header_65500", patchJpegSize(good, 65500, 65500)});
    c.push_back({"huge_header_65535x2", patchJpegSize(good, 65535, 2)});
    c.push_back({"wide_header_65500x1600", patchJpegSize(good, 65500, 1600)});
    // The cut points include the full length minus 2, which drops the final two-byte marker, and
    // minus 1, which splits it.
    for (qsizetype n : {qsizetype(3), qsizetype(20), qsizetype(100), qsizetype(200), good.size() / 2,
                        good.size() - 2, good.size() - 1})
        c.push_back({"truncated_" + std::to_string(n), good.left(n)});
    // Damage in the entropy-coded data and in the tables.
    QByteArray mid = good;
    // Overwrites 64 bytes from the middle with 0xFF; the second bound stops at the end for images
    // shorter than that.
    for (qsizetype i = mid.size() / 2; i < mid.size() / 2 + 64 && i < mid.size(); ++i)
        mid[i] = char(0xFF);
    c.push_back({"ff_run_in_data", mid});
    std::mt19937 rng(1234);
    for (int k = 0; k < 12; ++k) {
        QByteArray b = good;
        for (int f = 0; f < 6; ++f) {
            // Each of the 6 flips hits one random bit in bytes 2 to 701, or fewer for a shorter
            // image. The two leading marker bytes stay intact, so most of the damage lands in the
            // headers and tables.
            qsizetype pos = 2 + qsizetype(rng() % uint32_t(std::min<qsizetype>(b.size() - 2, 700)));
            b[pos] = char(uchar(b[pos]) ^ (1u << (rng() % 8)));
        }
        c.push_back({"flipped_header_" + std::to_string(k), b});
    }
    QByteArray trailing = good;
    trailing.append(QByteArray(4096, '\0'));
    c.push_back({"trailing_zeros", trailing});
    c.push_back({"two_soi", QByteArray("\xFF\xD8", 2) + good});
    return c;
}

namespace {

// Joins with std::filesystem, so dir may end with or without a separator.
std::string join(const std::string &dir, const std::string &name) { return (fs::path(dir) / name).string(); }

void rawSql(const std::string &path, const std::string &sql) { fixture::rawExec(path, sql); }

// Reads the page size from a database header.
int pageSizeOf(const QByteArray &db)
{
    // Shorter than the 100-byte database header: assume the default page size.
    if (db.size() < 100)
        return 4096;
    // Bytes 16 and 17 of an SQLite header hold the page size big-endian. The value 1 stands for
    // 65536, which does not fit in 16 bits, and 0 falls back to 4096.
    int p = (uchar(db[16]) << 8) | uchar(db[17]);
    return p == 1 ? 65536 : (p ? p : 4096);
}

fixture::RawRecord goodRecord(int i, const QByteArray &jpeg)
{
    fixture::RawRecord r;
    char lp[8];
    // lp is the 1-based index padded to three digits: i = 0 gives "001" and i = 41 gives "042".
    std::snprintf(lp, sizeof lp, "%03d", i + 1);
    r.lp = lp;
    r.werset1 = std::string("Fraza ") + fixture::kPolishLetters + " " + std::to_string(i);
    r.werset2 = "Phrase " + std::to_string(i);
    r.muzyk1 = "dzwiek" + std::to_string(i) + "a.wav";
    r.muzyk2 = "dzwiek" + std::to_string(i) + "b.wav";
    r.znak1 = "a";
    r.znak2 = "b";
    r.picture = jpeg.toStdString();
    return r;
}

} // namespace

void writeGoodLesson(const std::string &path, int records)
{
    fixture::RawLesson l;
    const QByteArray jpeg = goodJpeg(32, 24);
    for (int i = 0; i < records; ++i)
        l.records.push_back(goodRecord(i, jpeg));
    fixture::writeLesson(path, l);
}

// Writes every lesson case under dir and returns them in creation order. Cases whose name is
// registered through add get dir/name.db as their path. listable marks a database that is expected
// to open far enough to be listed. big adds two cases of tens of megabytes.
std::vector<LessonCase> writeLessonCorpus(const std::string &dir, bool big)
{
    fs::create_directories(dir);
    std::vector<LessonCase> out;
    // Records the case and returns its path; the file is created afterwards by the caller.
    auto add = [&](const std::string &name, bool listable = false) {
        out.push_back({name, join(dir, name + ".db"), listable});
        return out.back().path;
    };
    auto addBytes = [&](const std::string &name, const QByteArray &bytes) {
        writeFile(add(name), bytes);
    };

    // The base lesson and its bytes.
    const std::string basePath = add("good", true);
    writeGoodLesson(basePath, 12);
    const QByteArray base = readFile(basePath);
    // Offsets for truncation and page damage are computed from the real page size of the good
    // lesson.
    const int page = pageSizeOf(base);

    // Not a lesson at all.
    addBytes("empty", QByteArray());
    {
        std::string p = add("directory");
        fs::create_directories(p);
    }
    // These two paths are registered but never created, so they test opening what does not exist,
    // including inside a missing folder.
    out.push_back({"missing_file", join(dir, "brak_pliku.db"), false});
    out.push_back({"missing_folder", join(dir, "brak_katalogu/lekcja.db"), false});
    addBytes("text_file", QByteArray("To nie jest baza danych.\r\n").repeated(200));
    {
        QByteArray noise(16384, '\0');
        std::mt19937 rng(42);
        for (auto &ch : noise)
            ch = char(rng());
        addBytes("random_bytes", noise);
    }
    addBytes("jpeg_file", goodJpeg(40, 40));
    addBytes("header_magic_only", QByteArray("SQLite format 3\0", 16));

    // Truncated copies of the good lesson.
    for (qsizetype n : {qsizetype(1), qsizetype(16), qsizetype(50), qsizetype(99), qsizetype(100),
                        qsizetype(101), qsizetype(512), qsizetype(page - 1), qsizetype(page),
                        qsizetype(page + 1), qsizetype(page * 2), base.size() / 2, base.size() - 1})
        if (n > 0 && n < base.size())
            addBytes("truncated_" + std::to_string(n), base.left(n));

    // Flipped bytes in the header.
    for (int off : {0, 5, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 28, 29, 31, 32, 36, 40, 44, 47, 48, 52,
                    56, 60, 64, 68, 72, 92, 96, 99}) {
        QByteArray b = base;
        // XOR with 0xFF inverts every bit, so each flipped copy differs from the good lesson in
        // exactly one byte.
        b[off] = char(uchar(b[off]) ^ 0xFF);
        addBytes("header_flip_" + std::to_string(off), b);
    }
    // Flipped bytes in pages: b-tree page headers, cell pointers, cell contents.
    for (int pg = 1; pg * page <= base.size() && pg <= 6; ++pg) {
        // Page 1 begins with the 100-byte database header, so its b-tree page header starts at
        // 100; page pg otherwise starts at (pg - 1) * page, for example 4096 for page 2 with
        // 4096-byte pages.
        const int start = (pg == 1) ? 100 : (pg - 1) * page;
        for (int off : {0, 1, 3, 5, 7, 8, 9, 12}) {
            QByteArray b = base;
            if (start + off >= b.size())
                continue;
            b[start + off] = char(uchar(b[start + off]) ^ 0xFF);
            addBytes("page" + std::to_string(pg) + "_flip_" + std::to_string(off), b);
        }
        QByteArray tail = base;
        const int end = std::min<int>(pg == 1 ? page : pg * page, int(base.size()));
        // XOR 0x55 on the last 64 bytes of the page, where cell contents usually sit. With
        // 4096-byte pages, page 2 loses bytes 8128 to 8191.
        for (int i = end - 64; i < end; ++i)
            tail[i] = char(uchar(tail[i]) ^ 0x55);
        addBytes("page" + std::to_string(pg) + "_tail_damaged", tail);
    }
    {
        std::mt19937 rng(7);
        for (int k = 0; k < 24; ++k) {
            QByteArray b = base;
            for (int f = 0; f < 8; ++f) {
                // The positions start at 100, so the file header stays valid and the damage
                // reaches only page contents; the seed keeps the 24 variants of 8 bit flips the
                // same on every run.
                qsizetype pos = 100 + qsizetype(rng() % uint32_t(b.size() - 100));
                b[pos] = char(uchar(b[pos]) ^ (1u << (rng() % 8)));
            }
            addBytes("random_flips_" + std::to_string(k), b);
        }
    }
    {
        QByteArray zeroed = base;
        // Clears exactly the second page, bytes page to 2 * page - 1, without changing the file
        // size.
        for (qsizetype i = page; i < zeroed.size() && i < page * 2; ++i)
            zeroed[i] = 0;
        addBytes("second_page_zeroed", zeroed);
    }

    // Valid databases that are not lessons, or lessons of the wrong shape.
    {
        std::string p = add("no_tables");
        rawSql(p, "CREATE TABLE inna (x INTEGER); INSERT INTO inna VALUES (1);");
    }
    {
        std::string p = add("autor_only");
        rawSql(p, fixture::kCreateAutor);
        rawSql(p, "INSERT INTO autor VALUES (NULL,'9F0AC61B3D','A05F19C8','lekcja nr.001');");
    }
    {
        fixture::RawLesson l;
        l.withAutorTable = false;
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("no_autor_table"), l);
    }
    {
        fixture::RawLesson l;
        l.identities.clear();
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("no_autor_row"), l);
    }
    {
        fixture::RawLesson l;
        // Adds a second identity row; its first field is nullopt, and the other three are text.
        l.identities.push_back({std::nullopt, "123", "321", "druga"});
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        l.records.push_back(goodRecord(1, goodJpeg(8, 8)));
        fixture::writeLesson(add("two_autor_rows", true), l);
    }
    {
        fixture::RawLesson l;
        // A single identity with all fields default, together with two default records, so the
        // lesson holds rows whose columns were all left unset.
        l.identities = {fixture::RawIdentity{}};
        l.records.push_back(fixture::RawRecord{});
        l.records.push_back(fixture::RawRecord{});
        fixture::writeLesson(add("null_everywhere", true), l);
    }
    {
        fixture::RawLesson l;
        l.records.push_back(fixture::RawRecord{});
        fixture::writeLesson(add("empty_mowa_after_delete"), l);
        // The table exists but is emptied after writing, unlike a lesson written with no records.
        rawSql(out.back().path, "DELETE FROM mowa;");
    }
    {
        std::string p = add("wrong_column_names");
        rawSql(p, "CREATE TABLE mowa (ID INTEGER PRIMARY KEY, a TEXT, b TEXT, c BLOB);"
                  "INSERT INTO mowa VALUES (1,'x','y',x'FFD8');");
        rawSql(p, fixture::kCreateAutor);
        rawSql(p, "INSERT INTO autor VALUES (NULL,'1','2','3');");
    }
    {
        std::string p = add("wrong_column_types", true);
        // Every column name matches a lesson, but the declared types and the stored values are of
        // other kinds, including a text ID and a text picture.
        rawSql(p, "CREATE TABLE mowa (ID TEXT, lp INTEGER, werset1 BLOB, werset2 INTEGER, "
                  "muzyk1 REAL, muzyk2 NUMERIC, znak1 BOOLEAN, znak2 FLOAT, picture TEXT);"
                  "INSERT INTO mowa VALUES ('abc', 'x1', x'00414243', 'tekst', 'dzwiek', 1.5, "
                  "'tak', 'nie', 'to nie jest obraz');"
                  "INSERT INTO mowa VALUES ('12', 7, 'tekst', 3, 2.5, 'x', 1, 0, x'FFD8FFE0');");
        rawSql(p, "CREATE TABLE autor(ID2 TEXT, kod1 INTEGER, kod2 BLOB, lekcja REAL);"
                  "INSERT INTO autor VALUES ('x', 'abc', x'0001', 'lekcja');");
    }
    {
        std::string p = add("values_of_wrong_kinds", true);
        rawSql(p, fixture::kCreateMowa);
        rawSql(p, fixture::kCreateAutor);
        // Uses the proper table definitions but stores integers, reals and blobs where text is
        // expected, plus a blob with an embedded zero byte and a number in the picture column.
        rawSql(p, "INSERT INTO mowa VALUES (1, 5, x'41004243', 3.25, x'2E2E5C2E2E', 12, x'FF', 0, 'nie obraz');"
                  "INSERT INTO mowa VALUES (2, x'3030', 'a', 'b', NULL, NULL, NULL, NULL, 77);"
                  "INSERT INTO autor VALUES (1, 123, x'00FF', 4.5);");
    }
    {
        fixture::RawLesson l;
        for (std::int64_t id : {std::int64_t(INT64_MIN), std::int64_t(-1), std::int64_t(0),
                                std::int64_t(2147483648LL), std::int64_t(INT64_MAX)}) {
            // lp comes from the low three bits of the id. INT64_MIN, 0 and 2147483648 give 0, so
            // lp "001"; -1 and INT64_MAX give 7, so lp "008". The lp values therefore repeat.
            fixture::RawRecord r = goodRecord(int(id & 7), goodJpeg(8, 8));
            r.id = id;
            l.records.push_back(r);
        }
        fixture::writeLesson(add("id_extremes", true), l);
    }
    {
        // mowa exists as a view rather than a table, so reading it works while writing to it
        // fails.
        std::string p = add("mowa_is_view");
        rawSql(p, fixture::kCreateAutor);
        rawSql(p, "INSERT INTO autor VALUES (NULL,'1','2','3');"
                  "CREATE VIEW mowa AS SELECT 1 AS ID, '001' AS lp, 'a' AS werset1, 'b' AS werset2, "
                  "NULL AS muzyk1, NULL AS muzyk2, NULL AS znak1, NULL AS znak2, NULL AS picture;");
    }
    {
        // The identity as an endless view: the list query would never finish.
        fixture::RawLesson l;
        l.withAutorTable = false;
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("autor_endless_view"), l);
        // The recursive CTE has no stopping condition, so reading the view without a limit never
        // ends.
        rawSql(out.back().path,
               "CREATE VIEW autor AS WITH RECURSIVE c(ID2,kod1,kod2,lekcja) AS (SELECT 1,'a','b','c' "
               "UNION ALL SELECT ID2+1,kod1,kod2,lekcja FROM c) SELECT * FROM c;");
    }
    {
        fixture::RawLesson l;
        fixture::RawRecord r = goodRecord(0, goodJpeg(8, 8));
        // The explicit lengths keep the embedded zero bytes, which a C string would cut off.
        r.werset1 = std::string("przed\0po", 8);
        r.lp = std::string("\0\0", 2);
        r.muzyk1 = std::string("a\0b.wav", 7);
        l.records.push_back(r);
        fixture::writeLesson(add("zero_bytes_in_texts", true), l);
    }
    {
        fixture::RawLesson l;
        fixture::RawRecord r = goodRecord(0, goodJpeg(8, 8));
        r.werset1 = "ZZ";            // looks like a cipher text but is not hexadecimal
        r.werset2 = "0";             // one character
        r.muzyk1 = "0011223";        // odd length, hexadecimal
        // 240 hexadecimal characters, an even and much larger length than the other values.
        r.muzyk2 = std::string(240, 'F');
        l.records.push_back(r);
        fixture::writeLesson(add("odd_cipher_texts", true), l);
    }
    {
        fixture::RawLesson l;
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("trigger_refuses_writes", true), l);
        // Both triggers abort any update or insert on mowa, so reading still works but every write
        // to the lesson fails with the given message.
        rawSql(out.back().path,
               "CREATE TRIGGER nie_zmieniaj BEFORE UPDATE ON mowa BEGIN SELECT RAISE(ABORT,'zablokowane'); END;"
               "CREATE TRIGGER nie_dodawaj BEFORE INSERT ON mowa BEGIN SELECT RAISE(ABORT,'zablokowane'); END;");
    }
    {
        fixture::RawLesson l;
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("utf16_database", true), l);
        // Re-create in UTF-16: the encoding can only be chosen before the first table.
        std::string p = out.back().path;
        fs::remove(p);
        rawSql(p, "PRAGMA encoding='UTF-16le';");
        rawSql(p, fixture::kCreateMowa);
        rawSql(p, fixture::kCreateAutor);
        rawSql(p, "INSERT INTO mowa (lp, werset1, werset2) VALUES ('001', 'Zażółć', 'gęślą');"
                  "INSERT INTO autor VALUES (NULL,'1','2','3');");
    }
    {
        fixture::RawLesson l;
        l.records.push_back(goodRecord(0, goodJpeg(8, 8)));
        fixture::writeLesson(add("wal_mode", true), l);
        // Switches the journal to WAL after the lesson is written, so the database is opened in
        // that mode.
        rawSql(out.back().path, "PRAGMA journal_mode=WAL;");
    }
    {
        // Pictures that are not usable, one per record.
        fixture::RawLesson l;
        int i = 0;
        for (const auto &pc : jpegCases()) {
            // Only the empty JPEG case is skipped; every other one becomes a record whose werset2
            // names the case, so a failure points to its picture.
            if (pc.bytes.isEmpty())
                continue;
            // An empty JPEG is passed because the picture is replaced on the next line.
            fixture::RawRecord r = goodRecord(i++, QByteArray());
            r.picture = pc.bytes.toStdString();
            r.werset2 = pc.name;
            l.records.push_back(r);
        }
        fixture::writeLesson(add("bad_pictures", true), l);
    }
    {
        // Sound names that leave the lesson folder or name what is not a sound file.
        fixture::RawLesson l;
        int i = 0;
        // Names such as "zepsuty.wav", "pusty.wav", "katalog", "kolejka" and "zero_dev" match the
        // entries that makeSoundCorpus creates.
        for (const char *name : {"..\\..\\..\\etc\\passwd", "../../../etc/passwd", "/etc/passwd",
                                 "C:\\Windows\\win.ini", "\\\\serwer\\udzial\\a.wav", "/dev/zero",
                                 "..\\..\\..\\..\\dev\\zero", ".", "..", "", "katalog", "kolejka",
                                 "zero_dev", "zepsuty.wav", "pusty.wav"}) {
            fixture::RawRecord r = goodRecord(i++, goodJpeg(8, 8));
            r.muzyk1 = name;
            r.muzyk2 = name;
            l.records.push_back(r);
        }
        fixture::writeLesson(add("hostile_sound_names", true), l);
    }
    {
        fixture::RawLesson l;
        for (int i = 0; i < 3000; ++i) {
            fixture::RawRecord r;
            // lp counts down from 3000 to 1 without padding, so sorting it as text gives a
            // different order than sorting it as numbers.
            r.lp = std::to_string(3000 - i);
            r.werset1 = "w" + std::to_string(i);
            l.records.push_back(r);
        }
        fixture::writeLesson(add("many_records_no_pictures", true), l);
    }
    {
        fixture::RawLesson l;
        fixture::RawRecord r = goodRecord(0, goodJpeg(8, 8));
        r.lp = std::string(5000, '9');
        r.werset1 = std::string(200000, 'A');  // a long hexadecimal-looking phrase
        // 0xB9 on its own is never a valid UTF-8 byte, so this phrase decodes only as a
        // single-byte code page.
        r.werset2 = std::string(100000, '\xB9');
        l.records.push_back(r);
        fixture::writeLesson(add("long_texts", true), l);
    }
    if (big) {
        {
            fixture::RawLesson l;
            fixture::RawRecord r = goodRecord(0, goodJpeg(8, 8));
            std::string phrase(10 * 1024 * 1024, 'x');
            // A space every 61 characters breaks the 10 MiB phrase into words of 60 characters.
            for (size_t k = 0; k < phrase.size(); k += 61)
                phrase[k] = ' ';
            r.werset1 = phrase;
            r.muzyk1 = std::string(1024 * 1024, 'm');
            l.records.push_back(r);
            fixture::writeLesson(add("huge_phrase_10mb", true), l);
        }
        {
            fixture::RawLesson l;
            QByteArray pic = goodJpeg(64, 64);
            // 50 MiB of zero bytes after a complete JPEG, so the picture blob is huge even though
            // it holds only a 64x64 image.
            pic.append(QByteArray(50 * 1024 * 1024, '\0'));
            fixture::RawRecord r = goodRecord(0, QByteArray());
            r.picture = pic.toStdString();
            l.records.push_back(r);
            fixture::writeLesson(add("huge_picture_50mb", true), l);
        }
    }
    return out;
}

std::vector<BytesCase> iniCases()
{
    std::vector<BytesCase> c;
    // The reference file uses CRLF line ends and several sections; the broken cases below vary one
    // aspect each: values, structure, size, encoding or line ends.
    const QByteArray good =
        "[Obraz]\r\nLeft=10\r\nTop=20\r\n[Okno1]\r\nLeft=010\r\nKolor=0\r\n[Font1]\r\nFontName=Arial\r\n"
        "FontSize=12\r\nFontStyle=1\r\n[Plik]\r\nNazwa=C:\\lekcje\\zerowa.db\r\nRepetuj=1\r\nOd_Tylu=0\r\nSpin=4\r\n";
    c.push_back({"good", good});
    c.push_back({"empty", QByteArray()});
    c.push_back({"garbage_values",
                 "[Obraz]\nLeft=abc\nTop=--5\n[Okno1]\nKolor=0x\nWidth=$\n[Font1]\nFontSize=99999999999999999999\n"
                 "FontStyle=0xFFFFFFFFFFFF\nFontColor=$GG\n[Plik]\nRepetuj=tak\nOd_Tylu=-\nSpin=4.5\n"
                 "Nazwa=\n[Plansza]\nKolor=-2147483649\nLitery= 12 \n"});
    c.push_back({"no_sections", "Left=1\nTop=2\n=\n==\n[\n]\n"});
    c.push_back({"unterminated_section", "[Plik\nNazwa=x\n[Obraz\nLeft=5"});
    // The same key repeats within one section and across section names that differ only in letter
    // case.
    c.push_back({"duplicate_keys", "[Plik]\nSpin=1\nSpin=2\n[plik]\nSPIN=3\n[PLIK]\nspin=x\n"});
    c.push_back({"huge_line", "[Plik]\nNazwa=" + QByteArray(4 * 1024 * 1024, 'n') + "\nSpin=5\n"});
    c.push_back({"huge_section_name", "[" + QByteArray(1024 * 1024, 's') + "]\nx=1\n"});
    c.push_back({"huge_key_name", "[Plik]\n" + QByteArray(1024 * 1024, 'k') + "=1\n"});
    // 50000 sections that all share the same name.
    c.push_back({"many_sections", QByteArray("[s]\na=1\n").repeated(50000)});
    {
        QByteArray bin(65536, '\0');
        std::mt19937 rng(3);
        for (auto &ch : bin)
            ch = char(rng());
        c.push_back({"binary_bytes", bin});
        // Random bytes between two good copies, so a reader can tell whether garbage in the middle
        // stops it from reading the keys after it.
        c.push_back({"binary_after_good", good + bin + good});
    }
    // The explicit length of 26 keeps the NUL and everything after it, including the Spin line.
    c.push_back({"nul_inside", QByteArray("[Plik]\nNazwa=ab\0cd\nSpin=7\n", 26)});
    c.push_back({"bom_utf8", "\xEF\xBB\xBF[Plik]\nSpin=6\n"});
    // A UTF-16LE byte order mark followed by one section header in two-byte units, 16 bytes in
    // all.
    c.push_back({"utf16_file", QByteArray("\xFF\xFE[\0P\0l\0i\0k\0]\0\n\0", 16)});
    c.push_back({"cp1250_letters", "[Plik]\nNazwa=C:\\\xB3\xF3\xBF\xEA.db\n"});
    c.push_back({"only_cr", "[Plik]\rSpin=3\rRepetuj=1\r"});
    c.push_back({"no_final_newline", "[Plik]\nSpin=3"});
    c.push_back({"comments_and_blanks", ";[Plik]\n#Spin=9\n   [Plik]   \n  Spin  =  8  \n"});
    c.push_back({"invalid_utf8", "[Plik]\nNazwa=\xC3\x28\xA0\xA1\xE2\x28\xA1\xF0\x90\x28\xBC\n"});
    c.push_back({"continuation_like", "[Plik]\nNazwa=a\\\nb\\\n"});
    c.push_back({"multiline_marker", "[Plik]\nNazwa=<<<END\nx\nEND\nSpin=<<<\n"});
    return c;
}

std::vector<BytesCase> rtfCases()
{
    std::vector<BytesCase> c;
    // A header that declares code page 1250 and defines one font and a colour table, shared by the
    // cases that damage only the body.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;}";
    c.push_back({"good", head + "\\pard\\f0\\fs24 Pomoc \\'b3\\'f3d\\'bf \\b gruba\\b0\\par}"});
    c.push_back({"empty", QByteArray()});
    c.push_back({"not_rtf", "Zwyk\xB3y tekst, nie RTF.\n"});
    c.push_back({"only_open", "{\\rtf1"});
    c.push_back({"unbalanced_open", head + QByteArray(5000, '{') + "tekst"});
    c.push_back({"unbalanced_close", head + "tekst}" + QByteArray(5000, '}') + "dalej{\\b x}"});
    // A million nested groups, so a reader that recurses once per group goes a million levels
    // deep.
    c.push_back({"deep_nesting_1m", "{\\rtf1 " + QByteArray(1000000, '{') + "x" + QByteArray(1000000, '}') + "}"});
    c.push_back({"deep_nesting_with_words",
                 "{\\rtf1 " + QByteArray("{\\b\\i\\ul\\fs48 ").repeated(100000) + "x}"});
    // Declares far more binary data than follows.
    c.push_back({"bin_huge_count", head + "\\bin2000000000 abc}"});
    c.push_back({"bin_negative", head + "\\bin-5 abc}"});
    // The \bin count of 8388608 equals the 8 MiB of 0x7B bytes that follow, which are ASCII open
    // braces. Only a reader that honours the \bin count skips them as data; one that does not sees
    // 8 million unclosed groups.
    c.push_back({"bin_run_8mb", head + "{\\*\\pict\\bin8388608 " + QByteArray(8 * 1024 * 1024, '\x7B') + "}x}"});
    c.push_back({"hex_run_8mb", head + "{\\*\\pict " + QByteArray(8 * 1024 * 1024, 'a') + "}}"});
    c.push_back({"pict_unterminated", head + "{\\pict\\pngblip 89504e470d0a"});
    c.push_back({"bad_hex_escapes", head + "\\'zz\\'\\'1\\'\\'}"});
    c.push_back({"unicode_extremes", head + "\\u-99999999?\\u99999999?\\u-1?\\u65535?\\uc99999999 \\u66 abc"
                                            "\\uc-5\\u67 x\\u55296?\\u56320?}"});
    c.push_back({"numeric_overflow",
                 head + "\\fs99999999999999999999\\li-2147483648\\ri2147483647\\fi-999999999999"
                        "\\cf99999\\f-1\\f2147483647\\sa999999999 tekst\\par}"});
    c.push_back({"long_control_word", head + "\\" + QByteArray(1000000, 'a') + " x}"});
    c.push_back({"long_parameter", head + "\\fs" + QByteArray(1000000, '9') + " x}"});
    c.push_back({"codepage_unknown", "{\\rtf1\\ansi\\ansicpg99999\\'e6\\'b9}"});
    c.push_back({"codepage_negative", "{\\rtf1\\ansicpg-1\\'e6}"});
    c.push_back({"fonttbl_broken", "{\\rtf1{\\fonttbl{\\f0{\\f1{\\f2 Arial;}}}\\f0 x}"});
    c.push_back({"colortbl_huge", "{\\rtf1{\\colortbl" + QByteArray("\\red999\\green-1\\blue300;").repeated(100000) +
                                      "}\\cf50000 x}"});
    c.push_back({"many_paragraphs", head + QByteArray("a\\par ").repeated(200000) + "}"});
    c.push_back({"many_tabs", head + QByteArray("\\tx100").repeated(100000) + "\\tab x}"});
    c.push_back({"nul_bytes", head + QByteArray(1000, '\0') + "x}"});
    c.push_back({"backslash_at_end", head + "\\"});
    c.push_back({"unknown_destinations", head + QByteArray("{\\*\\nieznany {x}").repeated(10000) + "}"});
    {
        QByteArray noise(200000, '\0');
        std::mt19937 rng(9);
        static const char kAlphabet[] = "{}\\'ab019 \n*\\u-binfs";
        // sizeof - 1 leaves out the terminating NUL, so only the listed characters are picked.
        for (auto &ch : noise)
            ch = kAlphabet[rng() % (sizeof kAlphabet - 1)];
        c.push_back({"control_noise", "{\\rtf1 " + noise});
        QByteArray raw(100000, '\0');
        for (auto &ch : raw)
            ch = char(rng());
        c.push_back({"random_bytes_after_header", "{\\rtf1 " + raw});
    }
    c.push_back({"leading_blanks", "   \r\n\t{\\rtf1 x}"});
    return c;
}

// Builds a lesson folder with the sound files, folders, FIFO and symbolic links the cases refer
// to, and returns each name with whether it should be accepted as a sound. Only names that reach
// an existing regular file inside the folder expect true; letter case and backslash separators are
// allowed to differ, which is why "podkatalog\\glos.wav" matches Glos.WAV.
std::vector<SoundCase> makeSoundCorpus(const QString &lessonDir)
{
    const std::string d = lessonDir.toStdString();
    fs::create_directories(d);
    fs::create_directories(d + "/katalog");
    fs::create_directories(d + "/podkatalog");
    // The good sound has only a 16-byte RIFF/WAVE header; the cases check that the file exists,
    // not that it plays.
    writeFile(d + "/dobry.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    writeFile(d + "/podkatalog/Glos.WAV", QByteArray("RIFF", 4));
    writeFile(d + "/zepsuty.wav", QByteArray("RIFF\xFF\xFF\xFF\x7FWAVEdata\xFF\xFF\xFF\x7F", 20));
    writeFile(d + "/pusty.wav", QByteArray());
    // Placed in the parent of the lesson folder, so the parent_* cases name a file that really
    // exists outside it.
    const std::string outside = (fs::path(d).parent_path() / "poza_lekcja.wav").string();
    writeFile(outside, QByteArray("RIFF", 4));
    ::unlink((d + "/kolejka").c_str());
    ::mkfifo((d + "/kolejka").c_str(), 0600);
    // Each entry is removed before it is created, so a second run in the same folder succeeds.
    // Errors go into ec and are otherwise ignored.
    std::error_code ec;
    fs::remove(d + "/zero_dev", ec);
    fs::create_symlink("/dev/zero", d + "/zero_dev", ec);
    fs::remove(d + "/link_na_zewnatrz.wav", ec);
    fs::create_symlink(outside, d + "/link_na_zewnatrz.wav", ec);
    fs::remove(d + "/link_do_katalogu", ec);
    fs::create_directory_symlink("/etc", d + "/link_do_katalogu", ec);

    // Corrupt and empty files expect true because they are still regular files inside the folder;
    // folders, the FIFO, links to devices or folders, and anything absolute, drive-based, UNC or
    // climbing out expect false.
    std::vector<SoundCase> c = {
        {"good_exact", "dobry.wav", true},
        {"good_other_case", "DOBRY.WAV", true},
        {"good_in_subfolder_windows_sep", "podkatalog\\glos.wav", true},
        {"corrupt_sound_still_a_file", "zepsuty.wav", true},
        {"empty_sound_still_a_file", "pusty.wav", true},
        {"empty_name", "", false},
        {"dot", ".", false},
        {"dotdot", "..", false},
        {"parent_windows", "..\\poza_lekcja.wav", false},
        {"parent_posix", "../poza_lekcja.wav", false},
        {"parent_inside_path", "podkatalog\\..\\..\\poza_lekcja.wav", false},
        {"parent_deep", "..\\..\\..\\..\\..\\..\\etc\\passwd", false},
        {"absolute_posix", "/etc/passwd", false},
        {"absolute_dev_zero", "/dev/zero", false},
        {"drive_letter", "C:\\Windows\\win.ini", false},
        {"drive_relative", "c:dobry.wav", false},
        {"root_backslash", "\\etc\\passwd", false},
        {"unc_path", "\\\\serwer\\udzial\\dobry.wav", false},
        {"directory", "katalog", false},
        {"directory_trailing_sep", "katalog\\", false},
        {"fifo", "kolejka", false},
        {"device_link", "zero_dev", false},
        {"directory_link", "link_do_katalogu", false},
        {"missing", "nie_ma.wav", false},
        {"nul_inside", QString("dobry") + QChar(0) + ".wav", false},
        {"very_long_name", QString(5000, 'a') + ".wav", false},
        {"deep_missing_path", QString("a\\").repeated(500) + "x.wav", false},
        {"only_separators", "\\\\\\", false},
    };
    return c;
}

} // namespace corpus

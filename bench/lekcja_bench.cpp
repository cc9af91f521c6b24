// lekcja import, export and sprawdz on 5,000 records with 40 KB pictures, each against
// the raw work of the same job: sqlite3 inserts of the same bytes in one transaction; a
// raw read of the rows in lp order and of every picture, each picture written to its
// file and the table written once; and a raw read of the checked texts in lp order and
// of every picture with the same reduced-scale decode. Export and check run their raw
// work in the same iterations, which of the two goes first alternating and the disk
// synced before each, and print x_raw (median wall time against the raw work's) and
// x_raw_cpu (the same for the process's CPU time, which a loaded machine disturbs less).
// Peak memory of the program itself is measured in a child process for 1,000 and 5,000 rows.
// lekcja postep --json on 50,000 records (45,000 cards, 50,000 reviews) runs as a whole
// process beside raw_postep, which reads the records in study order and the cards with
// plain sqlite3 and writes the same JSON: x_raw_cpu is the CPU time (user and system, of
// the child) against the raw program's, x_output_mem the program's peak resident memory
// against the size of what it wrote.
#include "RawLesson.h"
#include "SQLiteTable3.h"
#include "Check.h"
#include "Export.h"
#include "Import.h"
#include "Jpeg.h"
#include "LessonIdentity.h"
#include "LessonMatch.h"
#include "LessonRead.h"
#include "Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <turbojpeg.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 5000;

// A picture of about 40 KB: noise compresses badly, so a small one is enough.
QByteArray picture40k()
{
    QImage img(200, 150, QImage::Format_RGB888);
    std::srand(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(std::rand() % 256, (x * 3 + y) % 256, std::rand() % 256));
    QByteArray best;
    for (int q = 95; q > 20; q -= 5) {
        best = platform::encodeJpeg(img, q);
        if (best.size() <= 40 * 1024)
            break;
    }
    return best;
}

// The table, its pictures (one file per row) and the lessons, made once per run.
struct Data {
    QTemporaryDir dir;
    QByteArray jpeg = picture40k();
    QString table(int rows)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.csv").arg(rows));
        if (QFile::exists(path))
            return path;
        QDir(dir.path()).mkpath(QStringLiteral("obrazy"));
        QString text = QStringLiteral("lp;fraza1;fraza2;obraz\n");
        for (int i = 0; i < rows; ++i) {
            const QString pic = QStringLiteral("obrazy/%1.jpg").arg(i);
            if (!QFile::exists(dir.filePath(pic))) {
                QFile f(dir.filePath(pic));
                f.open(QIODevice::WriteOnly);
                f.write(jpeg);
            }
            text += QStringLiteral("%1;Zdanie numer %1 po polsku.;Sentence number %1 in English.;%2\n").arg(i).arg(pic);
        }
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
    QString lesson(const QString &name) const { return dir.filePath(name); }
};

Data &data()
{
    static Data d;
    return d;
}

void BM_LekcjaImport(benchmark::State &state)
{
    const QString table = data().table(kRows);
    const QString lesson = data().lesson(QStringLiteral("import.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(lesson);
        state.ResumeTiming();
        lekcja::ImportOptions o;
        o.table = table;
        o.lesson = lesson;
        o.authorCode = QStringLiteral("autor");
        o.cancelled = [] { return false; };
        lekcja::NoProgress none;
        benchmark::DoNotOptimize(lekcja::runImport(o, none));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LekcjaImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows straight into sqlite3: read each picture file, insert text and blob with
// one prepared statement, one transaction.
void BM_RawSqliteInsert(benchmark::State &state)
{
    data().table(kRows);
    const QByteArray lesson = QFile::encodeName(data().lesson(QStringLiteral("raw.db")));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromLocal8Bit(lesson));
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        sqlite3_open(lesson.constData(), &db);
        sqlite3_exec(db, (std::string(TSQLiteDatabase::kSynchronousPragma) + " PRAGMA temp_store = MEMORY;").c_str(),
                     nullptr, nullptr, nullptr);
        const std::string tables = std::string(rawlesson::kTables) + "BEGIN;";
        sqlite3_exec(db, tables.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO mowa (lp, werset1, werset2, picture) VALUES (?, ?, ?, ?)", -1, &st,
                           nullptr);
        for (int i = 0; i < kRows; ++i) {
            QFile f(data().dir.filePath(QStringLiteral("obrazy/%1.jpg").arg(i)));
            f.open(QIODevice::ReadOnly);
            const QByteArray pic = f.readAll();
            const QByteArray lp = QByteArray::number(i);
            const QByteArray p1 = "Zdanie numer " + lp + " po polsku.";
            const QByteArray p2 = "Sentence number " + lp + " in English.";
            sqlite3_bind_text(st, 1, lp.constData(), int(lp.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, p1.constData(), int(p1.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 3, p2.constData(), int(p2.size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, 4, pic.constData(), int(pic.size()), SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

QString checkedLesson()
{
    const QString lesson = data().lesson(QStringLiteral("check.db"));
    if (!QFile::exists(lesson)) {
        lekcja::ImportOptions o;
        o.table = data().table(kRows);
        o.lesson = lesson;
        o.authorCode = QStringLiteral("autor");
        o.cancelled = [] { return false; };
        lekcja::NoProgress none;
        lekcja::runImport(o, none);
    }
    return lesson;
}

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// CPU time of this process so far (user and system), in milliseconds.
double cpuMs()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// Wall and CPU time of the program's and the raw work's rounds.
struct Rounds {
    std::vector<double> own, raw, ownCpu, rawCpu;
    // Runs both, the raw work first in every other round; the disk is synced before
    // each, so neither pays for writing back what the other wrote.
    template <typename Own, typename Raw> void run(int round, Own own, Raw raw)
    {
        const auto timed = [](auto work, std::vector<double> &wall, std::vector<double> &cpu) {
            ::sync();
            const double t0 = nowMs(), c0 = cpuMs();
            work();
            cpu.push_back(cpuMs() - c0);
            wall.push_back(nowMs() - t0);
        };
        if (round % 2 == 0) {
            timed(own, this->own, ownCpu);
            timed(raw, this->raw, rawCpu);
        } else {
            timed(raw, this->raw, rawCpu);
            timed(own, this->own, ownCpu);
        }
    }
    void report(benchmark::State &state) const
    {
        state.counters["raw_ms"] = median(raw);
        state.counters["own_ms"] = median(own);
        state.counters["x_raw"] = median(own) / median(raw);
        state.counters["x_raw_cpu"] = median(ownCpu) / median(rawCpu);
    }
};

// The texts a check reads, in lp order, and every blob read in one pass and decoded at
// the smallest scale, straight through sqlite3 and TurboJPEG.
void rawBlobReadAndScaledDecode(const QByteArray &lesson)
{
    {
        sqlite3 *db = nullptr;
        sqlite3_open(lesson.constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2 FROM mowa ORDER BY lp, ID", -1, &st,
                           nullptr);
        std::size_t textBytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 1; c < 6; ++c)
                textBytes += std::size_t(sqlite3_column_bytes(st, c));
        benchmark::DoNotOptimize(textBytes);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "SELECT picture FROM mowa", -1, &st, nullptr);
        tjhandle tj = tjInitDecompress();
        std::vector<unsigned char> pixels;
        int decoded = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(st, 0));
            const auto len = static_cast<unsigned long>(sqlite3_column_bytes(st, 0));
            int w = 0, h = 0, ss = 0, cs = 0;
            if (tjDecompressHeader3(tj, data, len, &w, &h, &ss, &cs) != 0)
                continue;
            const tjscalingfactor eighth{1, 8};
            const int sw = TJSCALED(w, eighth), sh = TJSCALED(h, eighth);
            pixels.resize(std::size_t(sw) * sh);
            decoded += tjDecompress2(tj, data, len, pixels.data(), sw, sw, sh, TJPF_GRAY, TJFLAG_STOPONWARNING) == 0;
        }
        benchmark::DoNotOptimize(decoded);
        tjDestroy(tj);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

void BM_RawBlobReadAndScaledDecode(benchmark::State &state)
{
    const QByteArray lesson = QFile::encodeName(checkedLesson());
    for (auto _ : state)
        rawBlobReadAndScaledDecode(lesson);
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawBlobReadAndScaledDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check against the raw read and decode of every picture, alternating in one run.
void BM_LekcjaCheck(benchmark::State &state)
{
    lekcja::CheckOptions o;
    o.lesson = checkedLesson();
    const QByteArray lesson = QFile::encodeName(o.lesson);
    Rounds rounds;
    int round = 0;
    for (auto _ : state) {
        rounds.run(
            round++,
            [&] {
                if (!lekcja::runCheck(o).empty())
                    state.SkipWithError("the lesson should be clean");
            },
            [&] { rawBlobReadAndScaledDecode(lesson); });
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    rounds.report(state);
}
BENCHMARK(BM_LekcjaCheck)->Unit(benchmark::kMillisecond)->Iterations(7);

// The raw work of an export: the rows in lp order and each picture read through sqlite3,
// each picture written to its own file, the table written once at the end.
void rawExport(const QByteArray &lesson, const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/obrazy"));
    sqlite3 *db = nullptr;
    sqlite3_open(lesson.constData(), &db);
    sqlite3_stmt *rows = nullptr, *pic = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2 FROM mowa ORDER BY lp, ID",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(db, "SELECT picture FROM mowa WHERE ID=?", -1, &pic, nullptr);
    std::string csv;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 1; c < 8; ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(rows, c));
            csv += t ? t : "";
            csv += ';';
        }
        csv += "\r\n";
        sqlite3_bind_int64(pic, 1, sqlite3_column_int64(rows, 0));
        if (sqlite3_step(pic) == SQLITE_ROW) {
            const auto *lp = reinterpret_cast<const char *>(sqlite3_column_text(rows, 1));
            const std::string path = (folder + QStringLiteral("/obrazy/")).toStdString() + (lp ? lp : "") + ".jpg";
            if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(sqlite3_column_blob(pic, 0), 1, std::size_t(sqlite3_column_bytes(pic, 0)), f);
                std::fclose(f);
            }
        }
        sqlite3_reset(pic);
    }
    sqlite3_finalize(pic);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    if (std::FILE *f = std::fopen((folder + QStringLiteral("/lekcja.csv")).toStdString().c_str(), "wb")) {
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
}

// The export against its raw work, alternating in one run, each into a fresh folder.
void BM_LekcjaExport(benchmark::State &state)
{
    lekcja::ExportOptions o;
    o.lesson = checkedLesson();
    const QByteArray lesson = QFile::encodeName(o.lesson);
    Rounds rounds;
    int round = 0;
    for (auto _ : state) {
        const QString mine = data().dir.filePath(QStringLiteral("eksport%1").arg(round));
        const QString plain = data().dir.filePath(QStringLiteral("surowy%1").arg(round));
        o.folder = mine;
        rounds.run(
            round++,
            [&] {
                if (lekcja::runExport(o).pictures != kRows)
                    state.SkipWithError("not every picture was written");
            },
            [&] { rawExport(lesson, plain); });
        state.PauseTiming();
        QDir(mine).removeRecursively();
        QDir(plain).removeRecursively();
        state.ResumeTiming();
    }
    rounds.report(state);
}
BENCHMARK(BM_LekcjaExport)->Unit(benchmark::kMillisecond)->Iterations(7);

// The program's peak resident memory (KB) for an import and a check of n rows.
long peakKb(const QStringList &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<QByteArray> keep;
        std::vector<char *> argv;
        keep.push_back(QByteArray(LEKCJA_EXE));
        for (const QString &a : args)
            keep.push_back(a.toLocal8Bit());
        for (auto &k : keep)
            argv.push_back(k.data());
        argv.push_back(nullptr);
        ::freopen("/dev/null", "w", stdout);
        ::execv(LEKCJA_EXE, argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ru.ru_maxrss : -1;
}

void BM_PeakMemory(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString table = data().table(rows);
    const QString lesson = data().lesson(QStringLiteral("peak%1.db").arg(rows));
    long importKb = 0, checkKb = 0;
    for (auto _ : state) {
        QFile::remove(lesson);
        importKb = peakKb({"import", table, lesson, "--kod-autora", "a", "--cicho"});
        checkKb = peakKb({"sprawdz", lesson});
    }
    state.counters["import_peak_KB"] = double(importKb);
    state.counters["check_peak_KB"] = double(checkKb);
}
BENCHMARK(BM_PeakMemory)->Arg(1000)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- lekcja postep

constexpr int kStudyRecords = 50'000;

// A lesson of 50,000 records numbered as an import numbers them ("001" to "999", then
// "1000" on, so lp order is not table order), and the learner's progress in it as Orlik
// leaves it: the lesson known by its identity with its list's digest, 45,000 cards
// (5,000 of them reviewed twice: 50,000 reviews) and their prints.
struct StudyData {
    QString lesson, home, progressFile;
    std::int64_t lessonId = 0;
};

void rawExecOn(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
}

const StudyData &studyData()
{
    static const StudyData d = [] {
        StudyData s;
        s.lesson = data().dir.filePath(QStringLiteral("postep/angielski.db"));
        s.home = data().dir.filePath(QStringLiteral("postep/dane"));
        s.progressFile = s.home + QStringLiteral("/orlik/postepy.db");
        QDir().mkpath(s.home);
        const identity::IdentityRow who = identity::MakeIdentityRow("nauczyciel", "Angielski 1");
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(s.lesson).constData(), &db);
        rawExecOn(db, std::string(rawlesson::kTables) + "BEGIN;");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO autor(kod1, kod2, lekcja) VALUES (?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, who.kod1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, who.kod2.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, who.lekcja.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "INSERT INTO mowa (lp, werset1, werset2) VALUES (?, ?, ?)", -1, &st, nullptr);
        for (int i = 1; i <= kStudyRecords; ++i) {
            char lp[16];
            std::snprintf(lp, sizeof lp, "%03d", i);
            const std::string p1 = "Zdanie numer " + std::to_string(i) + " po polsku.";
            const std::string p2 = "Sentence number " + std::to_string(i) + " in English.";
            sqlite3_bind_text(st, 1, lp, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p1.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, p2.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        rawExecOn(db, "COMMIT;");
        sqlite3_close(db);
        {
            // Known as Orlik knows it after a sitting: by its keys, with its list's digest.
            TSQLiteDatabase lesson(QFile::encodeName(s.lesson).toStdString());
            auto rows = std::make_shared<const lesson::ListRows>(lesson::readList(lesson));
            study::ProgressStore store(s.progressFile);
            s.lessonId = store
                             .openLesson(study::lessonLookup(rows, rows->identity(),
                                                             QFileInfo(s.lesson).absoluteFilePath(),
                                                             [](std::string_view p) { return QString::fromUtf8(p); }),
                                         true)
                             .id;
        }
        sqlite3_open(QFile::encodeName(s.progressFile).constData(), &db);
        rawExecOn(db, "BEGIN;");
        sqlite3_stmt *card = nullptr, *review = nullptr, *print = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &card, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days,"
                               " stability, difficulty, state_before) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
                           -1, &review, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO prints VALUES (?, ?, ?, ?)", -1, &print, nullptr);
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> stability(0.1, 400.0), difficulty(1.0, 10.0);
        const int today = 2'461'162;   // 2026-05-01
        for (int r = 1; r <= 45'000; ++r) {
            const int reps = r <= 5'000 ? 2 : 1, first = today - 30 + r % 20;
            const double s1 = stability(rng), d1 = difficulty(rng);
            sqlite3_bind_int64(card, 1, s.lessonId);
            sqlite3_bind_int64(card, 2, r);
            sqlite3_bind_int(card, 3, r % 9 == 0 ? 1 : 2);
            sqlite3_bind_double(card, 4, s1);
            sqlite3_bind_double(card, 5, d1);
            sqlite3_bind_int(card, 6, today - 10 + r % 90);
            sqlite3_bind_int(card, 7, first + reps - 1);
            sqlite3_bind_int(card, 8, first);
            sqlite3_bind_int(card, 9, reps);
            sqlite3_bind_int(card, 10, r % 13 == 0 ? 1 : 0);
            sqlite3_step(card);
            sqlite3_reset(card);
            for (int i = 0; i < reps; ++i) {
                sqlite3_bind_int64(review, 1, s.lessonId);
                sqlite3_bind_int64(review, 2, r);
                sqlite3_bind_int64(review, 3, (std::int64_t(first + i) - 2'440'588) * 86'400'000 + r * 1'000);
                sqlite3_bind_int(review, 4, first + i);
                sqlite3_bind_int(review, 5, 1 + r % 4);
                sqlite3_bind_double(review, 6, s1);
                sqlite3_bind_double(review, 7, d1);
                sqlite3_bind_int(review, 8, i == 0 ? 0 : 2);
                sqlite3_step(review);
                sqlite3_reset(review);
            }
            sqlite3_bind_int64(print, 1, s.lessonId);
            sqlite3_bind_int64(print, 2, r);
            sqlite3_bind_int64(print, 3, std::int64_t(rng()));
            sqlite3_bind_int64(print, 4, std::int64_t(rng()));
            sqlite3_step(print);
            sqlite3_reset(print);
        }
        sqlite3_finalize(card);
        sqlite3_finalize(review);
        sqlite3_finalize(print);
        rawExecOn(db, "COMMIT;");
        sqlite3_close(db);
        return s;
    }();
    return d;
}

// A whole process, started through whole_run (so its peak is its own): CPU time (user
// and system) and peak resident memory of the child.
struct ProcessRun {
    double cpuMs = 0, wallMs = 0;
    long peakKb = 0;
    bool ok = false;
};

ProcessRun runWhole(const std::vector<QByteArray> &args, const char *stdoutPath, const QByteArray &home)
{
    const QByteArray report = QFile::encodeName(data().dir.filePath(QStringLiteral("whole_run.txt")));
    std::vector<QByteArray> all = {WHOLE_RUN_EXE, report, stdoutPath};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const QByteArray &a : all)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::setenv("XDG_DATA_HOME", home.constData(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessRun r;
    int exitStatus = -1;
    if (std::FILE *f = std::fopen(report.constData(), "r")) {
        r.ok = std::fscanf(f, "%lf %lf %ld %d", &r.cpuMs, &r.wallMs, &r.peakKb, &exitStatus) == 4 &&
               exitStatus == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::fclose(f);
    }
    return r;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lekcja postep --json against raw_postep, each a whole process, alternating which goes
// first; the first round writes both outputs to files, which must be the same bytes.
void BM_LekcjaPostepJson(benchmark::State &state)
{
    const StudyData &d = studyData();
    const QByteArray home = QFile::encodeName(d.home);
    const std::vector<QByteArray> own = {LEKCJA_EXE, "postep", QFile::encodeName(d.lesson), "--json"};
    const std::vector<QByteArray> raw = {RAW_POSTEP_EXE, QFile::encodeName(d.lesson),
                                         QFile::encodeName(d.progressFile), QByteArray::number(d.lessonId),
                                         d.lesson.toUtf8(), d.progressFile.toUtf8()};
    const QString ownOut = data().dir.filePath(QStringLiteral("postep/own.json"));
    const QString rawOut = data().dir.filePath(QStringLiteral("postep/raw.json"));
    if (!runWhole(own, QFile::encodeName(ownOut).constData(), home).ok ||
        !runWhole(raw, QFile::encodeName(rawOut).constData(), home).ok) {
        state.SkipWithError("a program failed");
        return;
    }
    const QByteArray written = fileBytes(ownOut);
    if (written != fileBytes(rawOut) || !written.contains("\"review\"")) {
        state.SkipWithError("lekcja postep and raw_postep wrote different JSON");
        return;
    }
    std::vector<double> ownCpu, rawCpu, ownWall, rawWall, ownPeak, rawPeak;
    int round = 0;
    for (auto _ : state) {
        ProcessRun o, r;
        if (round++ % 2 == 0) {
            o = runWhole(own, "/dev/null", home);
            r = runWhole(raw, "/dev/null", home);
        } else {
            r = runWhole(raw, "/dev/null", home);
            o = runWhole(own, "/dev/null", home);
        }
        if (!o.ok || !r.ok) {
            state.SkipWithError("a program failed");
            return;
        }
        ownCpu.push_back(o.cpuMs);
        rawCpu.push_back(r.cpuMs);
        ownWall.push_back(o.wallMs);
        rawWall.push_back(r.wallMs);
        ownPeak.push_back(double(o.peakKb));
        rawPeak.push_back(double(r.peakKb));
    }
    // The floor: the same program started and ended with no work (its help).
    const ProcessRun idle = runWhole({LEKCJA_EXE, "postep", "--help"}, "/dev/null", home);
    const double outputKb = double(written.size()) / 1024;
    state.counters["own_cpu_ms"] = median(ownCpu);
    state.counters["raw_cpu_ms"] = median(rawCpu);
    state.counters["x_raw_cpu"] = median(ownCpu) / median(rawCpu);
    state.counters["x_raw_wall"] = median(ownWall) / median(rawWall);
    state.counters["own_peak_KB"] = median(ownPeak);
    state.counters["raw_peak_KB"] = median(rawPeak);
    state.counters["idle_peak_KB"] = double(idle.peakKb);
    state.counters["output_KB"] = outputKb;
    state.counters["x_output_mem"] = median(ownPeak) / outputKb;
}
BENCHMARK(BM_LekcjaPostepJson)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

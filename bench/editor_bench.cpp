// Add, save and delete through the editor's window on lessons of 500, 5,000 and 50,000
// records with a 40 KB picture in every record (and 5,000 without pictures), against
// the raw work of one add: one INSERT with its picture through sqlite3, in the same run
// (each command's counters: its median, the raw INSERT's median, and x_raw between them).
// The lessons are written when the benchmark starts, each size once per run. An edit
// changes only its own rows of the list, so its cost should not grow with the lesson.
#include "RawLesson.h"
#include "SQLiteTable3.h"
#include "Dialogs.h"
#include "Edycja.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {


// Answers every question with its first button and every file dialog with one file.
class QuietDialogs : public platform::IDialogs {
public:
    QString file;
    QString last;
    platform::MsgResult message(QWidget *, platform::MsgKind, const QString &, const QString &text,
                                platform::MsgButtons b) override
    {
        last = text;
        return b == platform::MsgButtons::Ok || b == platform::MsgButtons::OkCancel ? platform::MsgResult::Ok
                                                                                    : platform::MsgResult::Yes;
    }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return file;
    }
    std::optional<QString> saveFile(QWidget *, const QString &, const QString &, const QString &,
                                    const QString &) override
    {
        return file;
    }
    std::optional<QColor> chooseColor(QWidget *, const QColor &) override { return std::nullopt; }
    std::optional<QFont> chooseFont(QWidget *, const QFont &) override { return std::nullopt; }
};

// A JPEG of about 40 KB.
QByteArray picture40k()
{
    QImage img(160, 160, QImage::Format_RGB32);
    auto *g = QRandomGenerator::global();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, g->generate());
    int q = 95;
    QByteArray jpeg = platform::encodeJpeg(img, q);
    while (jpeg.size() > 44000 && q > 10)
        jpeg = platform::encodeJpeg(img, q -= 5);
    return jpeg;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void writeLesson(const QString &path, const QByteArray &jpeg, int records)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toLocal8Bit().constData(), &db), db);
    check(sqlite3_exec(db,
                       rawlesson::kTablesIdentityBegin.c_str(),
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO mowa VALUES (NULL, ?, ?, ?, 'a.wav', 'b.wav', 'Nie', 'Nie', ?)", -1,
                             &st, nullptr),
          db);
    for (int i = 0; i < records; ++i) {
        const std::string lp = std::to_string(10000 + i);
        const std::string w1 = "Fraza pierwsza numer " + std::to_string(i);
        const std::string w2 = "Phrase two number " + std::to_string(i);
        sqlite3_bind_text(st, 1, lp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, w1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, w2.c_str(), -1, SQLITE_TRANSIENT);
        if (jpeg.isEmpty())
            sqlite3_bind_null(st, 4);
        else
            sqlite3_bind_blob(st, 4, jpeg.constData(), int(jpeg.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The lp of every listed record is 10000 + its number: an lp of the middle record puts
// an added record in the middle of the list, 99999 puts it at the end.
std::string middleLp(int records) { return std::to_string(10000 + records / 2); }
const char *const kLastLp = "99999";

struct Session {
    QTemporaryDir dir;
    std::shared_ptr<QuietDialogs> dialogs = std::make_shared<QuietDialogs>();
    std::unique_ptr<TFEdycja> window;
    QString lesson;
    QByteArray jpeg;
    int records;

    Session(int n, bool pictures) : records(n)
    {
        platform::setProgramFolder(dir.path());
        platform::setDialogs(dialogs);
        jpeg = picture40k();
        const QString picturePath = dir.path() + QStringLiteral("/foto.jpg");
        QFile f(picturePath);
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
        f.close();
        lesson = dir.path() + QStringLiteral("/lekcja.db");
        writeLesson(lesson, pictures ? jpeg : QByteArray(), n);
        window = std::make_unique<TFEdycja>();
        window->show();
        dialogs->file = lesson;
        window->mnuOpenClick();
        window->findChild<QLineEdit *>(QStringLiteral("edautor"))->setText(QString());   // the seed code
        if (window->Locked())
            throw std::runtime_error("lesson stayed locked");
        window->findChild<TFajny *>(QStringLiteral("G1"))->FocusCell(2, n / 2 + 1);
        window->mnuEdytujClick();
        if (pictures) {
            dialogs->file = picturePath;
            window->btnFotoClick();
        }
    }
    void setLp(const std::string &lp)
    {
        window->findChild<QLineEdit *>(QStringLiteral("edLp"))->setText(QString::fromStdString(lp));
    }
};

std::map<std::pair<int, bool>, std::unique_ptr<Session>> sessions;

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

// The raw work of an add, measured now on the session's lesson: the median of a few
// single INSERTs of the texts and the picture through sqlite3 (with the store's
// synchronous setting), each its own transaction; the rows are removed afterwards.
double rawInsertMs(const Session &s, int rounds = 15)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(s.lesson.toLocal8Bit().constData(), &db), db);
    // The same durability as the store's own connection: a lighter setting would leave
    // out syncs every command of the editor pays for.
    check(sqlite3_exec(db, TSQLiteDatabase::kSynchronousPragma, nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO mowa VALUES (NULL, ?, 'Fraza pierwsza', 'Phrase two', "
                                 "'a.wav', 'b.wav', 'Nie', 'Nie', ?)",
                             -1, &st, nullptr),
          db);
    const std::string lp = middleLp(s.records);
    std::vector<double> times;
    std::vector<sqlite3_int64> ids;
    for (int i = 0; i < rounds; ++i) {
        const double t0 = nowMs();
        sqlite3_bind_text(st, 1, lp.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, s.jpeg.constData(), int(s.jpeg.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
        times.push_back(nowMs() - t0);
        ids.push_back(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(st);
    for (sqlite3_int64 id : ids)
        check(sqlite3_exec(db, ("DELETE FROM mowa WHERE ID=" + std::to_string(id)).c_str(), nullptr, nullptr,
                           nullptr),
              db);
    sqlite3_close(db);
    return median(times);
}

// The command's median time against a raw INSERT measured in the same run.
void reportRatio(benchmark::State &state, const Session &s, const std::vector<double> &times)
{
    const double raw = rawInsertMs(s);
    const double own = median(times);
    state.counters["median_ms"] = own;
    state.counters["raw_insert_ms"] = raw;
    state.counters["x_raw"] = own / raw;
}

Session &session(int records, bool pictures)
{
    auto &s = sessions[{records, pictures}];
    if (!s)
        s = std::make_unique<Session>(records, pictures);
    platform::setDialogs(s->dialogs);
    return *s;
}

const char *label(bool pictures) { return pictures ? "40 KB pictures" : "no pictures"; }

// One add of a record whose lp sorts in the middle of the list (range 2 = 0) or at its
// end (range 2 = 1).
void BM_Add(benchmark::State &state)
{
    Session &s = session(int(state.range(0)), state.range(1) != 0);
    s.setLp(state.range(2) ? kLastLp : middleLp(s.records));
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = nowMs();
        s.window->mnuDodajClick();
        times.push_back(nowMs() - t0);
    }
    reportRatio(state, s, times);
    state.SetLabel(std::string(label(state.range(1) != 0)) + (state.range(2) ? ", at the end" : ", in the middle"));
}

// The raw work of an add: one INSERT of the texts and the picture through sqlite3 on the
// same lesson, with the store's synchronous setting.
void BM_RawInsert(benchmark::State &state)
{
    Session &s = session(int(state.range(0)), state.range(1) != 0);
    sqlite3 *db = nullptr;
    check(sqlite3_open(s.lesson.toLocal8Bit().constData(), &db), db);
    check(sqlite3_exec(db, TSQLiteDatabase::kSynchronousPragma, nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO mowa VALUES (NULL, ?, 'Fraza pierwsza', 'Phrase two', "
                                 "'a.wav', 'b.wav', 'Nie', 'Nie', ?)",
                             -1, &st, nullptr),
          db);
    const std::string lp = middleLp(s.records);
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, lp.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, s.jpeg.constData(), int(s.jpeg.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetLabel("one INSERT with a 40 KB picture");
}

void BM_Save(benchmark::State &state)
{
    Session &s = session(int(state.range(0)), state.range(1) != 0);
    s.setLp(middleLp(s.records));
    s.window->mnuEdytujClick();
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = nowMs();
        s.window->mnuZapis_zmianClick();
        times.push_back(nowMs() - t0);
    }
    reportRatio(state, s, times);
    if (s.dialogs->last != QStringLiteral("Wstawić do tego rekordu nowe dane?"))
        state.SkipWithError(s.dialogs->last.toStdString().c_str());
    state.SetLabel(label(state.range(1) != 0));
}

void BM_Delete(benchmark::State &state)
{
    Session &s = session(int(state.range(0)), state.range(1) != 0);
    s.setLp(middleLp(s.records));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        s.window->mnuDodajClick();   // the record to delete
        state.ResumeTiming();
        const double t0 = nowMs();
        s.window->mnuZniszczClick();
        times.push_back(nowMs() - t0);
    }
    reportRatio(state, s, times);
    state.SetLabel(label(state.range(1) != 0));
}

void sizes(benchmark::internal::Benchmark *b, bool withEnd)
{
    for (int n : {500, 5000, 50000})
        for (int end : withEnd ? std::vector<int>{0, 1} : std::vector<int>{0})
            withEnd ? b->Args({n, 1, end}) : b->Args({n, 1});
    withEnd ? b->Args({5000, 0, 0}) : b->Args({5000, 0});
    b->Unit(benchmark::kMillisecond)->Iterations(20);
}

BENCHMARK(BM_RawInsert)->Apply([](auto *b) { sizes(b, false); });
BENCHMARK(BM_Add)->Apply([](auto *b) { sizes(b, true); });
BENCHMARK(BM_Save)->Apply([](auto *b) { sizes(b, false); });
BENCHMARK(BM_Delete)->Apply([](auto *b) { sizes(b, false); });

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sessions.clear();
    platform::setDialogs(nullptr);
    return 0;
}

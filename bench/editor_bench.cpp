// Add, save and delete through the editor's window on a lesson of 5,000 records,
// once with 40 KB pictures in every record and once without pictures. Every command
// reloads the list, so the two should cost about the same.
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

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRecords = 5000;

// Answers every question with its first button and every file dialog with one file.
class QuietDialogs : public platform::IDialogs {
public:
    QString file;
    platform::MsgResult message(QWidget *, platform::MsgKind, const QString &, const QString &,
                                platform::MsgButtons b) override
    {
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

void writeLesson(const QString &path, const QByteArray &jpeg)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toLocal8Bit().constData(), &db), db);
    check(sqlite3_exec(db,
                       "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
                       "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
                       "Picture BLOB COLLATE NOCASE);"
                       "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));"
                       "INSERT INTO autor VALUES (NULL, '9F0AC61B3D', 'A05F19C8', 'lekcja nr.001');"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO mowa VALUES (NULL, ?, ?, ?, 'a.wav', 'b.wav', 'Nie', 'Nie', ?)", -1,
                             &st, nullptr),
          db);
    for (int i = 0; i < kRecords; ++i) {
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

struct Session {
    QTemporaryDir dir;
    std::shared_ptr<QuietDialogs> dialogs = std::make_shared<QuietDialogs>();
    std::unique_ptr<TFEdycja> window;
    QString picturePath;

    explicit Session(bool pictures)
    {
        platform::setProgramFolder(dir.path());
        platform::setDialogs(dialogs);
        const QByteArray jpeg = picture40k();
        picturePath = dir.path() + QStringLiteral("/foto.jpg");
        QFile f(picturePath);
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
        f.close();
        const QString lesson = dir.path() + QStringLiteral("/lekcja.db");
        writeLesson(lesson, pictures ? jpeg : QByteArray());
        window = std::make_unique<TFEdycja>();
        window->show();
        dialogs->file = lesson;
        window->mnuOpenClick();
        window->edautor->setText(QString());   // the seed identity opens for an empty code
        if (window->Locked())
            throw std::runtime_error("lesson stayed locked");
        if (pictures) {
            dialogs->file = picturePath;
            window->btnFotoClick();
        }
        window->G1->FocusCell(2, kRecords / 2);
        window->mnuEdytujClick();
    }
};

std::unique_ptr<Session> s[2];

Session &session(bool pictures)
{
    if (!s[pictures])
        s[pictures] = std::make_unique<Session>(pictures);
    platform::setDialogs(s[pictures]->dialogs);
    return *s[pictures];
}

void BM_Add(benchmark::State &state)
{
    Session &s = session(state.range(0) != 0);
    for (auto _ : state)
        s.window->mnuDodajClick();
    state.SetLabel(state.range(0) ? "40 KB pictures" : "no pictures");
}

void BM_Save(benchmark::State &state)
{
    Session &s = session(state.range(0) != 0);
    for (auto _ : state)
        s.window->mnuZapis_zmianClick();
    state.SetLabel(state.range(0) ? "40 KB pictures" : "no pictures");
}

void BM_Delete(benchmark::State &state)
{
    Session &s = session(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        s.window->mnuDodajClick();   // the record to delete
        state.ResumeTiming();
        s.window->mnuZniszczClick();
    }
    state.SetLabel(state.range(0) ? "40 KB pictures" : "no pictures");
}

BENCHMARK(BM_Add)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Delete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s[0].reset();
    s[1].reset();
    platform::setDialogs(nullptr);
    return 0;
}

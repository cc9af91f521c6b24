// The lekcja program itself: help, exit codes, and Ctrl+C in the middle of an import.
#include "ToolFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

Result runTool(const QStringList &args, const QString &workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(LEKCJA_EXE), args);
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class Cli : public ToolTest {};

TEST_F(Cli, EveryCommandExplainsItselfWithAnExample)
{
    struct Case {
        QStringList args;
        QStringList mentions;
    } cases[] = {
        {{"--help"}, {"import", "export", "sprawdz", "Przykład"}},
        {{"import", "--help"}, {"--kod-autora", "--nazwa", "--kodowanie", "--media", "--max-obraz", "--mowa",
                                "--koduj", "--klucz", "--proba", "--cicho", "Przykład"}},
        {{"export", "--help"}, {"--rozkoduj", "--klucz", "obrazy/", "Przykład"}},
        {{"sprawdz", "--help"}, {"--json", "--klucz", "missing-sound", "bad-sound", "no-picture", "bad-picture",
                                 "large-picture", "empty-lp", "duplicate-lp", "empty-phrase", "not-decodable",
                                 "identity", "Przykład"}},
    };
    for (const Case &c : cases) {
        const Result r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(u' ').toStdString();
        for (const QString &m : c.mentions)
            EXPECT_TRUE(r.out.contains(m)) << c.args.join(u' ').toStdString() << ": " << m.toStdString();
    }
}

TEST_F(Cli, ExitCodesTellSuccessDataErrorsAndWrongUsage)
{
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1;fraza2\nKot;Cat\n"));
    writeText(QStringLiteral("zla.csv"), QStringLiteral("fraza1;obraz\nKot;brak.jpg\n"));
    write(QStringLiteral("tekst.db"), QByteArray("nie baza"));
    const QString l = path(QStringLiteral("lekcje/l.db"));
    struct Case {
        QStringList args;
        int exitCode;
        const char16_t *says;   // in stdout or stderr
    } cases[] = {
        {{}, 2, u"Użycie"},
        {{"zrob"}, 2, u"nieznana komenda „zrob”"},
        {{"import", path("t.csv")}, 2, u"potrzebuje argumentów TABELA LEKCJA"},
        {{"import", path("t.csv"), l, "--szybko"}, 2, u"nieznana opcja „--szybko”"},
        {{"import", path("t.csv"), l, "--max-obraz", "duzo"}, 2, u"--max-obraz"},
        {{"import", path("t.csv"), l, "--kodowanie", "latin2"}, 2, u"nieznane kodowanie"},
        {{"import", path("t.csv"), l}, 2, u"--kod-autora"},
        {{"import", path("zla.csv"), l, "--kod-autora", "a"}, 1, u"wiersz 2: nie ma pliku „brak.jpg”"},
        {{"import", path("t.csv"), l, "--kod-autora", "a", "--proba"}, 0, u"Próba: poprawne wiersze: 1"},
        {{"import", path("t.csv"), l, "--kod-autora=a", "--nazwa", "Koty"}, 0, u"Zapisano 1 rekord w nowej lekcji"},
        {{"import", path("t.csv"), l, "--kod-autora", "b"}, 1, u"kod autora nie pasuje"},
        {{"sprawdz", l}, 0, u"Nie znaleziono problemów"},
        {{"sprawdz", l, "--json"}, 0, u"[]"},
        {{"sprawdz", path("tekst.db")}, 2, u"nie jest bazą SQLite"},
        {{"sprawdz", path("brak.db")}, 2, u"nie ma pliku lekcji"},
        {{"export", l, path("eksport")}, 0, u"Wyeksportowano 1 rekord, 1 obraz i 0 plików dźwiękowych"},
        {{"export", l, path("eksport")}, 1, u"jest już eksport"},
    };
    for (const Case &c : cases) {
        const Result r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf16(c.says)))
            << c.args.join(u' ').toStdString() << "\n" << (r.out + r.err).toStdString();
    }
    // Problems found: exit status 1, one line each starting with the lp.
    fixture::insertRecord(l.toStdString(), {.lp = "777", .werset1 = "x", .werset2 = "y"});
    const Result r = runTool({"sprawdz", l});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("777 (ID 2): "))) << r.out.toStdString();
}

// A real Ctrl+C (SIGINT) while recordings are being made: the process stops, and the
// lesson and its folder are exactly as before.
TEST_F(Cli, CtrlCInTheMiddleLeavesLessonAndFolderUnchanged)
{
    QString table = QStringLiteral("fraza1,fraza2\n");
    for (int i = 0; i < 60; ++i)
        table += QStringLiteral("To jest zdanie numer %1.,This is sentence number %1.\n").arg(i);
    writeText(QStringLiteral("t.csv"), table);
    writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1\nPierwsza\n"));
    const QString l = path(QStringLiteral("lekcje/l.db"));
    ASSERT_EQ(runTool({"import", path("pierwsza.csv"), l, "--kod-autora", "a"}).exitCode, 0);
    const auto before = snapshot(path(QStringLiteral("lekcje")));

    QProcess p;
    p.start(QStringLiteral(LEKCJA_EXE), {"import", path("t.csv"), l, "--kod-autora", "a", "--mowa", "pl,en"});
    ASSERT_TRUE(p.waitForStarted());
    // Wait until unfinished recordings lie in the folder, then interrupt.
    bool started = false;
    for (int i = 0; i < 6000 && !started && p.state() == QProcess::Running; ++i) {
        started = snapshot(path(QStringLiteral("lekcje"))).size() > before.size() + 2;
        if (!started)
            QThread::msleep(10);
    }
    ASSERT_TRUE(started) << "the import made no recordings";
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("przerwano")));
    EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
}

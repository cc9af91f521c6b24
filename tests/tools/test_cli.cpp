// The lekcja program itself: help, exit codes, and Ctrl+C in the middle of an import.
#include "ToolFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// An exit code of -1 stands for a process that crashed or was killed rather than exiting normally.
struct Result {
    int exitCode = -1;
    QString out, err;
};

// Runs the built program, optionally in workDir, and waits up to 120 s. Both output streams are
// read as UTF-8.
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

// Shares ToolTest's scratch folder, including its lekcje subfolder.
class Cli : public ToolTest {};

TEST_F(Cli, EveryCommandExplainsItselfWithAnExample)
{
    // Each help text must exit with 0 and contain every listed option and term, plus the word
    // "Przykład".
    struct Case {
        QStringList args;
        QStringList mentions;
    } cases[] = {
        {{"--help"}, {"import", "export", "sprawdz", "Przykład"}},
        {{"import", "--help"}, {"--kod-autora", "--nazwa", "--kodowanie", "--media", "--max-obraz", "--mowa",
                                "--koduj", "--klucz", "--proba", "--cicho", "--dopisz-powtorzone",
                                "--pomin-istniejace", "Powtórzone lp", "autor.csv", "Przykład"}},
        {{"export", "--help"}, {"--rozkoduj", "--klucz", "obrazy/", "Przykład",
                                "ID;lp;fraza1;fraza2;obraz;muzyk1;muzyk2;znak1;znak2;NULL", "bajt w bajt", "NUL",
                                "autor.csv", "ID2;kod1;kod2;lekcja;NULL"}},
        {{"sprawdz", "--help"}, {"--json", "--klucz", "missing-sound", "bad-sound", "no-picture", "bad-picture",
                                 "large-picture", "empty-lp", "duplicate-lp", "empty-phrase", "not-decodable",
                                 "hex-phrase", "nul-byte", "identity", "Przykład"}},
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
    // t.csv holds one record, zla.csv names a picture that does not exist, and lp.csv holds two
    // records with lp 001 and 002.
    writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1;fraza2\nKot;Cat\n"));
    writeText(QStringLiteral("zla.csv"), QStringLiteral("fraza1;obraz\nKot;brak.jpg\n"));
    writeText(QStringLiteral("lp.csv"), QStringLiteral("lp;fraza1;fraza2\n001;Kot;Cat\n002;Pies;Dog\n"));
    write(QStringLiteral("tekst.db"), QByteArray("nie baza"));
    const QString l = path(QStringLiteral("lekcje/l.db"));
    // Exit codes: 2 for wrong usage, 1 for data errors, 0 for success. The cases run in order
    // against the same lesson l. The first real import creates it, and lp.csv then collides on 001
    // with that record. The --pomin-istniejace import adds 002, so the export sees 2 records. The
    // second export into the same folder fails.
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
        {{"import", path("lp.csv"), l, "--kod-autora", "a"}, 1, u"niczego nie zapisano"},
        {{"import", path("lp.csv"), l, "--kod-autora", "a"}, 1, u"\nwiersz 2: lp „001” jest już w lekcji\n"},
        {{"import", path("lp.csv"), l, "--kod-autora", "a", "--proba"}, 1, u"wiersz 2: lp „001” jest już w lekcji"},
        {{"import", path("lp.csv"), l, "--kod-autora", "a", "--dopisz-powtorzone", "--pomin-istniejace"}, 2,
         u"tylko jedną z opcji"},
        {{"import", path("lp.csv"), l, "--kod-autora", "a", "--pomin-istniejace", "--proba"}, 0,
         u"Pominięto wiersze z powtórzonym lp: 1\nwiersz 2: lp „001” jest już w lekcji\nPróba: poprawne wiersze: 1"},
        {{"import", path("lp.csv"), l, "--kod-autora", "a", "--pomin-istniejace"}, 0,
         u"Pominięto wiersze z powtórzonym lp: 1\nwiersz 2: lp „001” jest już w lekcji\nZapisano 1 rekord w istniejącej"},
        {{"sprawdz", l}, 0, u"Nie znaleziono problemów"},
        {{"sprawdz", l, "--json"}, 0, u"[]"},
        {{"sprawdz", path("tekst.db")}, 2, u"nie jest bazą SQLite"},
        {{"sprawdz", path("brak.db")}, 2, u"nie ma pliku lekcji"},
        {{"export", l, path("eksport")}, 0, u"Wyeksportowano 2 rekordy, 2 obrazy i 0 plików dźwiękowych"},
        // A copy gives a new lesson the original's identity, with no author code.
        {{"import", path("eksport/lekcja.csv"), path("lekcje/kopia.db")}, 0, u"Tożsamość lekcji (kod autora i nazwa) z pliku"},
        {{"export", l, path("eksport")}, 1, u"jest już eksport"},
    };
    // The expected text may appear on either stream, so both are searched together.
    for (const Case &c : cases) {
        const Result r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf16(c.says)))
            << c.args.join(u' ').toStdString() << "\n" << (r.out + r.err).toStdString();
    }
    // Reads the autor row as raw bytes, so the copy made from the export must match the original
    // byte for byte.
    const auto identityOf = [](const QString &lesson) {
        std::vector<std::string> bytes;
        for (const auto &row : fixture::query(lesson.toStdString(), "SELECT ID2, kod1, kod2, lekcja FROM autor"))
            for (const auto &v : row)
                bytes.push_back(v.bytes);
        return bytes;
    };
    EXPECT_EQ(identityOf(path("lekcje/kopia.db")), identityOf(l));
    // Problems found: exit status 1, one line each starting with the lp.
    fixture::insertRecord(l.toStdString(), {.lp = "777", .werset1 = "x", .werset2 = "y"});
    const Result r = runTool({"sprawdz", l});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("777 (ID 3): "))) << r.out.toStdString();
}

// A real Ctrl+C (SIGINT) while recordings are being made: the process stops, and the
// lesson and its folder are exactly as before.
TEST_F(Cli, CtrlCInTheMiddleLeavesLessonAndFolderUnchanged)
{
    // 60 rows, with --mowa making recordings, keep the import running long enough to interrupt it.
    QString table = QStringLiteral("fraza1,fraza2\n");
    for (int i = 0; i < 60; ++i)
        table += QStringLiteral("To jest zdanie numer %1.,This is sentence number %1.\n").arg(i);
    writeText(QStringLiteral("t.csv"), table);
    writeText(QStringLiteral("pierwsza.csv"), QStringLiteral("fraza1\nPierwsza\n"));
    const QString l = path(QStringLiteral("lekcje/l.db"));
    // The lesson already exists, so the test proves that an existing lesson is left unchanged.
    ASSERT_EQ(runTool({"import", path("pierwsza.csv"), l, "--kod-autora", "a"}).exitCode, 0);
    const auto before = snapshot(path(QStringLiteral("lekcje")));

    QProcess p;
    p.start(QStringLiteral(LEKCJA_EXE), {"import", path("t.csv"), l, "--kod-autora", "a", "--mowa", "pl,en"});
    ASSERT_TRUE(p.waitForStarted());
    // Wait until unfinished recordings lie in the folder, then interrupt.
    bool started = false;
    // Polls every 10 ms for up to 6000 rounds, about 60 s, and stops early if the process exits.
    // More than two new files means recordings are under way.
    for (int i = 0; i < 6000 && !started && p.state() == QProcess::Running; ++i) {
        started = snapshot(path(QStringLiteral("lekcje"))).size() > before.size() + 2;
        if (!started)
            QThread::msleep(10);
    }
    ASSERT_TRUE(started) << "the import made no recordings";
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // A normal exit with code 1 shows that the program handled SIGINT itself rather than being
    // killed by it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("przerwano")));
    EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))), before);
}

// SIGKILL in the middle of an import into a new lesson leaves unfinished files; the next
// run in that folder removes them, says so, and leaves nothing else behind.
TEST_F(Cli, AfterSigkillTheNextRunRemovesTheLeftovers)
{
    QString table = QStringLiteral("fraza1,fraza2\n");
    for (int i = 0; i < 60; ++i)
        table += QStringLiteral("Zdanie %1.,Sentence %1.\n").arg(i);
    writeText(QStringLiteral("t.csv"), table);
    const QString l = path(QStringLiteral("lekcje/l.db"));
    QProcess p;
    p.start(QStringLiteral(LEKCJA_EXE), {"import", path("t.csv"), l, "--kod-autora", "a", "--mowa", "pl,en"});
    ASSERT_TRUE(p.waitForStarted());
    bool started = false;
    for (int i = 0; i < 6000 && !started && p.state() == QProcess::Running; ++i) {
        // The lesson is new and the folder starts empty, so more than three files means the import
        // is under way.
        started = snapshot(path(QStringLiteral("lekcje"))).size() > 3;
        if (!started)
            QThread::msleep(10);
    }
    ASSERT_TRUE(started) << "the import made no recordings";
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(60000));
    const auto left = snapshot(path(QStringLiteral("lekcje")));
    ASSERT_FALSE(left.isEmpty());
    // The only leftovers allowed are hidden files ending in .czesc or .czesc-journal.
    for (const QString &name : left.keys())
        EXPECT_TRUE(name.startsWith(u'.') && (name.endsWith(QStringLiteral(".czesc")) ||
                                             name.endsWith(QStringLiteral(".czesc-journal"))))
            << name.toStdString();

    writeText(QStringLiteral("jeden.csv"), QStringLiteral("fraza1\nJeden\n"));
    // Even with --cicho, the removal of leftovers must be announced on stderr, and afterwards only
    // l.db remains.
    const Result r = runTool({"import", path("jeden.csv"), l, "--kod-autora", "a", "--cicho"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usunięto pliki, które zostawił w katalogu lekcji przerwany wcześniej import")))
        << r.err.toStdString();
    EXPECT_EQ(snapshot(path(QStringLiteral("lekcje"))).keys(), QStringList{QStringLiteral("l.db")});
}

// A damaged or oversized picture gets one Polish line, without the image library's own
// English messages beside it.
TEST_F(Cli, ADamagedOrHugePictureIsToldInPolishOnly)
{
    // The damaged copy XORs bytes from offset 40 up to 20 bytes before the end. The signature and
    // the header chunk stay readable, while the image data is scrambled.
    QByteArray png = imageBytes(QImage(64, 64, QImage::Format_RGB32), "PNG");
    QByteArray damaged = png;
    for (qsizetype i = 40; i < damaged.size() - 20; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    // A header claiming 100,000 x 100,000 pixels, its check sum made right.
    QByteArray huge = png;
    // ihdr points at the chunk type. Width and height follow at +4 and +8 as big-endian values,
    // which put writes most significant byte first.
    const qsizetype ihdr = huge.indexOf("IHDR");
    const auto put = [&](qsizetype at, quint32 v) {
        for (int b = 0; b < 4; ++b)
            huge[at + b] = char((v >> (24 - 8 * b)) & 0xFF);
    };
    put(ihdr + 4, 100000);
    put(ihdr + 8, 100000);
    // A bitwise CRC-32 over the 17 bytes of type and header data, stored inverted after them as
    // PNG requires. The decoder therefore accepts the header and meets the huge size instead of a
    // checksum error.
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = ihdr; i < ihdr + 17; ++i) {
        crc ^= uchar(huge[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(ihdr + 17, ~crc);
    write(QStringLiteral("zepsuty.png"), damaged);
    write(QStringLiteral("ogromny.png"), huge);
    for (const char *name : {"zepsuty.png", "ogromny.png"}) {
        SCOPED_TRACE(name);
        writeText(QStringLiteral("t.csv"), QStringLiteral("fraza1,obraz\na,%1\n").arg(QLatin1String(name)));
        const Result r = runTool({"import", path("t.csv"), path("lekcje/l.db"), "--kod-autora", "a"});
        EXPECT_EQ(r.exitCode, 1);
        // Exactly one non-empty line on stderr, with the program's prefix and the row number, is
        // required for each picture.
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("lekcja: wiersz 2: obraz „%1”").arg(QLatin1String(name))))
            << r.err.toStdString();
    }
}

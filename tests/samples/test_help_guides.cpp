// The two user guides as the help window shows them: read by our RTF reader, they
// must come out as clean Polish text with their formatting, naming the real captions.
#include "ProgramFolder.h"
#include "Rtf.h"
#include "SampleContent.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// One parametrised case: the guide's file name in the help folder and the captions and key names
// its plain text must contain, each matched as an exact substring.
struct Guide {
    const char *file;
    std::vector<const char *> mustMention;
};

const std::vector<Guide> &guides()
{
    // Built once on the first call and kept for the life of the program, so ValuesIn at the bottom
    // reads its entries from a stable list.
    static const std::vector<Guide> list = {
        {"Orlik.rtf",
         {"Następny obraz", "Ctrl+N", "Pokaz poprzedniego obrazu", "Ctrl+P",
          "Automatyczny pokaz obrazów", "Ctrl+A", "Zatrzymanie (STOP) pokazu", "F10",
          "Czas pokazu:", "Powtarzaj", "Zmiana kolejności", "Siła głosu:",
          "Obowiązujące hasło:", "Ukryj hasło", "Znajdź następną frazę", "F3",
          "Ukryj / Pokaż okno z plikami", "Ctrl+U", "Zapisz i ukryj okna programu", "Ctrl+Z",
          "Fonty (czcionka) okna II", "Wskazówki dla obsługi programu", "F1", "Ctrl+X",
          "Orlik.ini", "[Plansza]", "Od_Tylu", "angielski.db"}},
        {"Czeladnik.rtf",
         {"Nowa baza", "Otwórz bazę", "Regeneruj bazę", "Edycja aktualnego rekordu", "F2",
          "Dodaj rekord", "Ctrl+D", "Zapis zmian w rekordzie", "Ctrl+Ins",
          "Zniszcz wybrany rekord", "Ctrl+Del", "Wprowadź kod autora:", "Symbol (bazy) lekcji:",
          "Klucz (serial) dla bazy:", "Koduj", "Rozkoduj", "Sprawdź kod", "Pliki dzwiękowe:",
          "Wymazuje obraz z pola graficznego", "nauczyciel", "zerowa.db", "Zapisz kopię jako…",
          "Ctrl+Shift+S", "tylko do odczytu", "(Lp. „002”)"}},
    };
    return list;
}

class HelpGuide : public ::testing::TestWithParam<Guide> {
protected:
    // Every test uses the same three things: the raw bytes, the document loaded from them and its
    // plain text; a failed ASSERT here ends the test before its body runs, so the bodies can take
    // all three as present.
    void SetUp() override
    {
        QFile f(QStringLiteral(ORLIK_HELP_DIR "/") + QString::fromLatin1(GetParam().file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam().file;
        raw = f.readAll();
        QString error;
        ASSERT_TRUE(platform::loadRtf(doc, raw, &error)) << error.toStdString();
        text = doc.toPlainText();
    }
    QByteArray raw;
    QTextDocument doc;
    QString text;
};

TEST_P(HelpGuide, StoredAsWindows1250RtfWithoutRawLetters)
{
    // The header must name code page 1250, through which the escaped letters are decoded.
    EXPECT_TRUE(raw.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    // Bytes below 0x09 (tab) are refused while tab, line feed and carriage return pass; ASSERT
    // stops at the first bad byte rather than reporting each one.
    for (char c : raw)
        ASSERT_GE(static_cast<unsigned char>(c), 0x09) << "control byte in the file";
    // Any byte of 0x80 or above fails, so every non-ASCII letter has to be written as a
    // backslash-quote hex escape.
    for (char c : raw)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "Polish letters must be \\'xx escapes";
}

TEST_P(HelpGuide, NoControlWordOrBraceLeaksIntoTheText)
{
    // The C++ literal gives a pattern of one backslash followed by letters, so a leaked control
    // word such as \par in the text matches.
    const QRegularExpression controlWord(QStringLiteral("\\\\[A-Za-z]+"));
    const auto m = controlWord.match(text);
    EXPECT_FALSE(m.hasMatch()) << m.captured().toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('{')));
    EXPECT_FALSE(text.contains(QLatin1Char('}')));
    // U+FFFD is the replacement character, which appears where a byte could not be decoded.
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    // Destinations of the header (font table, document info) stay out of the text.
    EXPECT_FALSE(text.contains(QLatin1String("Arial")));
    EXPECT_FALSE(text.contains(QLatin1String("Courier New")));
}

TEST_P(HelpGuide, PolishLettersComeThrough)
{
    // Counts how many of these 18 letters appear at least once, not how often; a guide using ą, ć,
    // ę, ł, ń, ó, ś and ż passes with exactly 8.
    const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    int found = 0;
    for (QChar c : letters)
        found += text.contains(c) ? 1 : 0;
    EXPECT_GE(found, 8) << "distinct Polish letters in " << GetParam().file;
}

TEST_P(HelpGuide, NamesTheRealCaptionsAndKeys)
{
    for (const char *caption : GetParam().mustMention)
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
}

TEST_P(HelpGuide, KeepsHeadingsBoldAndIndentedLists)
{
    // bodySize is the size of the first non-bold fragment met, taken as the body text; largest is
    // the biggest size of any fragment, bold or not.
    qreal bodySize = 0, largest = 0;
    bool bold = false, indented = false;
    int blocks = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Blocks that are empty or only whitespace are skipped, so blocks counts paragraphs with
        // text and only those give sizes and indents.
        if (b.text().trimmed().isEmpty())
            continue;
        ++blocks;
        indented = indented || b.blockFormat().leftMargin() > 0 || b.blockFormat().indent() > 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A fragment without its own point size falls back to its font's size, so fragments
            // with an unset size still compare.
            const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
            largest = qMax(largest, size);
            if (f.fontWeight() >= QFont::Bold)
                bold = true;
            else if (bodySize == 0)
                bodySize = size;
        }
    }
    EXPECT_GT(blocks, 40) << "paragraphs";
    EXPECT_TRUE(bold);
    EXPECT_TRUE(indented) << "bullet paragraphs keep their indent";
    EXPECT_GT(largest, bodySize) << "headings are larger than the body text";
}

// What README, the guides and the manual pages say about where the sample lesson and
// the settings file are, against where the programs put them: the build and a
// portable folder hold the lesson beside the programs, a package under its shared
// data folder; an installed Orlik keeps Orlik.ini in the user's configuration folder.
TEST(Documents, SayWhereTheSampleLessonAndTheSettingsFileAre)
{
    // The folder beside the programs comes from the sample content; the installed folder is asked
    // of the program with its folder set to /usr/bin, and the folder is then cleared again.
    const QString beside = QString::fromLatin1(sample::kLessonFolder);
    platform::setProgramFolder(QStringLiteral("/usr/bin"));
    const QString installed = platform::sharedDataFolder() + QStringLiteral("/lekcja");
    platform::setProgramFolder({});
    // With XDG_CONFIG_HOME unset the configuration folder lies under the home folder; the home
    // part is cut off and replaced by ~, so a home of /home/u and a folder of
    // /home/u/.config/orlik give ~/.config/orlik/Orlik.ini.
    qunsetenv("XDG_CONFIG_HOME");
    const QString config = QStringLiteral("~")
                           + platform::userConfigFolder().mid(QDir::homePath().size())
                           + QStringLiteral("/Orlik.ini");
    ASSERT_EQ(installed, QStringLiteral("/usr/share/orlik/lekcja"));
    ASSERT_EQ(config, QStringLiteral("~/.config/orlik/Orlik.ini"));

    // A file relative to the source folder, the phrases it must contain and those it must not.
    struct Document {
        const char *file;
        QStringList says;
        QStringList mustNotSay;
    };
    const Document documents[] = {
        {"README.md",
         {QStringLiteral("`build/program/%1/%2`").arg(beside, QLatin1String(sample::kLessonFile)),
          QStringLiteral("the sample lesson in `%1/`").arg(beside), QStringLiteral("`%1`").arg(installed),
          QStringLiteral("`%1`").arg(config), QStringLiteral("its „Baza” opens the file dialog at once")},
         {QStringLiteral("in `lekcja/`"), QStringLiteral("Orlik plays it („Baza” → „Otwórz bazę”)")}},
        {"help/Orlik.rtf",
         {QStringLiteral("katalog %1 obok programu").arg(beside), installed, config,
          QStringLiteral("$XDG_CONFIG_HOME/orlik/Orlik.ini"),
          QStringLiteral("(Ctrl+D) otwiera okno wyboru pliku")},
         {QStringLiteral("katalog lekcja obok programu")}},
        {"help/Czeladnik.rtf",
         {QStringLiteral("%1/%2 obok programu").arg(beside, QLatin1String(sample::kLessonFile)),
          installed + QStringLiteral("/angielski.db")},
         {}},
        {"packaging/man/pl/orlik.pod", {QStringLiteral("F<%1/angielski.db>").arg(installed), QStringLiteral("F<%1>").arg(config)}, {}},
        {"packaging/man/en/orlik.pod", {QStringLiteral("F<%1/angielski.db>").arg(installed), QStringLiteral("F<%1>").arg(config)}, {}},
        {"packaging/man/pl/czeladnik.pod", {QStringLiteral("F<%1/angielski.db>").arg(installed)}, {}},
        {"packaging/man/en/czeladnik.pod", {QStringLiteral("F<%1/angielski.db>").arg(installed)}, {}},
    };
    for (const Document &d : documents) {
        QFile f(QStringLiteral(ORLIK_SOURCE_DIR "/") + QString::fromLatin1(d.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << d.file;
        const QByteArray raw = f.readAll();
        QString text;
        // Guides go through the same RTF reader as the help window, so their escaped letters
        // compare as text; the other files are read as UTF-8.
        if (QString::fromLatin1(d.file).endsWith(QLatin1String(".rtf"))) {
            QTextDocument doc;
            ASSERT_TRUE(platform::loadRtf(doc, raw));
            text = doc.toPlainText();
        } else {
            text = QString::fromUtf8(raw);
        }
        // Line breaks of the source are spaces to a reader.
        text = text.simplified();
        for (const QString &s : d.says)
            EXPECT_TRUE(text.contains(s)) << d.file << " does not say: " << s.toStdString();
        for (const QString &s : d.mustNotSay)
            EXPECT_FALSE(text.contains(s)) << d.file << " says: " << s.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Guides, HelpGuide, ::testing::ValuesIn(guides()),
                         [](const auto &info) {
                             // Names each case by the file name up to its first dot, so Orlik.rtf
                             // and Czeladnik.rtf run as Orlik and Czeladnik.
                             return std::string(info.param.file).substr(
                                 0, std::string(info.param.file).find('.'));
                         });

} // namespace

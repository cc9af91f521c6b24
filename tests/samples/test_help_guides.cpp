// The two user guides as the help window shows them: read by our RTF reader, they
// must come out as clean Polish text with their formatting, naming the real captions.
#include "Rtf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

struct Guide {
    const char *file;
    std::vector<const char *> mustMention;
};

const std::vector<Guide> &guides()
{
    static const std::vector<Guide> list = {
        {"Orlik.rtf",
         {"Następny obraz", "Ctrl+N", "Pokaz poprzedniego obrazu", "Ctrl+P",
          "Automatyczny pokaz obrazów", "Ctrl+A", "Zatrzymanie (STOP) pokazu", "F10",
          "Czas pokazu:", "Powtarzaj", "Zmiana kolejności", "Siła głosu:",
          "Obowiązujące hasło:", "Ukryj hasło", "Znajdź następną frazę", "F3",
          "Ukryj / Pokaż okno z plikami", "Ctrl+U", "Zapisz i ukryj okna programu", "Ctrl+Z",
          "Fonty (czcionka) okna II", "Wskazówki dla obsługi programu", "F1", "Ctrl+X",
          "Orlik.ini", "[Plansza]", "Od_Tylu", "angielski.db", "Ucz się", "Ctrl+L", "Postępy",
          "Nie pamiętam", "Dobrze · 3 dni", "postepy.db"}},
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
    EXPECT_TRUE(raw.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    for (char c : raw)
        ASSERT_GE(static_cast<unsigned char>(c), 0x09) << "control byte in the file";
    for (char c : raw)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "Polish letters must be \\'xx escapes";
}

TEST_P(HelpGuide, NoControlWordOrBraceLeaksIntoTheText)
{
    const QRegularExpression controlWord(QStringLiteral("\\\\[A-Za-z]+"));
    const auto m = controlWord.match(text);
    EXPECT_FALSE(m.hasMatch()) << m.captured().toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('{')));
    EXPECT_FALSE(text.contains(QLatin1Char('}')));
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    // Destinations of the header (font table, document info) stay out of the text.
    EXPECT_FALSE(text.contains(QLatin1String("Arial")));
    EXPECT_FALSE(text.contains(QLatin1String("Courier New")));
}

TEST_P(HelpGuide, PolishLettersComeThrough)
{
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
    qreal bodySize = 0, largest = 0;
    bool bold = false, indented = false;
    int blocks = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().trimmed().isEmpty())
            continue;
        ++blocks;
        indented = indented || b.blockFormat().leftMargin() > 0 || b.blockFormat().indent() > 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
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

INSTANTIATE_TEST_SUITE_P(Guides, HelpGuide, ::testing::ValuesIn(guides()),
                         [](const auto &info) {
                             return std::string(info.param.file).substr(
                                 0, std::string(info.param.file).find('.'));
                         });

} // namespace

// The classic font names of lessons and settings drawn with installed faces, and the
// font dialog opened on the face a text is really drawn with.
#include "Fonts.h"
#include "ScriptedDialogs.h"

#include <QFontDatabase>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace platform;

TEST(Fonts, ClassicNamesDrawWithMetricCompatibleInstalledFaces)
{
    // Called in each test so none relies on another having run first.
    mapClassicFonts();
    struct Case {
        const char *classic;
        const char *installed;
    };
    for (const Case c : {Case{"Arial", "Liberation Sans"}, Case{"MS Sans Serif", "Liberation Sans"},
                         Case{"Times New Roman", "Liberation Serif"},
                         Case{"Courier New", "Liberation Mono"}}) {
        SCOPED_TRACE(c.classic);
        // Stops the case if the Liberation family is absent, since the mapping cannot be checked
        // without it.
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromUtf8(c.installed)))
            << "scripts/setup.sh installs fonts-liberation2";
        EXPECT_EQ(installedFamily(QString::fromUtf8(c.classic)).toStdString(), c.installed);
        QFont f(QString::fromUtf8(c.classic));
        f.setPixelSize(13);
        f.setBold(true);
        // QFontInfo reports the face actually drawn, so this proves the substitution and that bold
        // survives it.
        EXPECT_EQ(QFontInfo(f).family().toStdString(), c.installed);
        EXPECT_TRUE(QFontInfo(f).bold());
    }
    // An installed family needs no mapping and comes back unchanged.
    EXPECT_EQ(installedFamily(QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));
}

TEST(Fonts, FontDialogOpensOnTheDrawnFaceAndKeepsTheName)
{
    mapClassicFonts();
    ScopedScriptedDialogs dlg;
    QFont designed(QStringLiteral("MS Sans Serif"));
    // Set in pixels: the dialog is offered 14 points, matching 19 × 72 / 96 = 14.25 rounded down.
    designed.setPixelSize(19);
    designed.setBold(true);
    QFont fromSettings(QStringLiteral("Arial"), 12);
    fromSettings.setItalic(true);
    fromSettings.setUnderline(true);

    auto face = [](const char *family, int points, bool bold, bool italic, bool underline = false) {
        QFont f(QString::fromUtf8(family), points);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        return f;
    };
    struct Case {
        const char *what;
        QFont current;
        QFont offered;                 // what the dialog must open on
        std::optional<QFont> answer;   // the user's choice; nullopt: Cancel
        std::optional<QFont> result;
    };
    const QFont offeredDesigned = face("Liberation Sans", 14, true, false);
    const QFont offeredSettings = face("Liberation Sans", 12, false, true, true);
    // OK unchanged returns the current font as it was, pixel size included. Only the size changed
    // keeps the classic name with the new size. Another face is returned as chosen. Cancel gives
    // nullopt.
    const Case cases[] = {
        {"OK unchanged keeps the designed font", designed, offeredDesigned, offeredDesigned, designed},
        {"OK unchanged keeps a font read from settings", fromSettings, offeredSettings,
         offeredSettings, fromSettings},
        {"a new size of the same face keeps the name", designed, offeredDesigned,
         face("Liberation Sans", 20, true, false), face("MS Sans Serif", 20, true, false)},
        {"another face is taken as chosen", fromSettings, offeredSettings,
         face("DejaVu Serif", 12, false, false), face("DejaVu Serif", 12, false, false)},
        {"cancel gives nothing", designed, offeredDesigned, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so fontRequests holds only this case's single request.
        dlg->clear();
        if (c.answer)
            dlg->pushFont(*c.answer);
        else
            dlg->pushFontCancel();
        const auto got = chooseFontKeepingName(nullptr, c.current);
        ASSERT_EQ(dlg->fontRequests.size(), 1u);
        const QFont &o = dlg->fontRequests[0];
        EXPECT_EQ(o.family(), c.offered.family());
        EXPECT_EQ(o.pointSize(), c.offered.pointSize());
        EXPECT_EQ(o.bold(), c.offered.bold());
        EXPECT_EQ(o.italic(), c.offered.italic());
        EXPECT_EQ(o.underline(), c.offered.underline());
        ASSERT_EQ(got.has_value(), c.result.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->family(), c.result->family());
        EXPECT_EQ(got->pointSize(), c.result->pointSize());
        EXPECT_EQ(got->pixelSize(), c.result->pixelSize());
        EXPECT_EQ(got->bold(), c.result->bold());
        EXPECT_EQ(got->italic(), c.result->italic());
        EXPECT_EQ(got->underline(), c.result->underline());
    }
}

TEST(Fonts, TheRealFontDialogInPolishOpensOnTheOfferedStyle)
{
    mapClassicFonts();
    QTranslator polish;
    // Loads Qt's Polish translation so the real dialog's style names are Polish; the offered font
    // must still select the matching bold and italic.
    ASSERT_TRUE(polish.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&polish);
    ScopedScriptedDialogs dlg;
    struct Case {
        bool bold, italic;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.bold) + std::to_string(c.italic));
        QFont current(QStringLiteral("MS Sans Serif"));
        current.setPixelSize(19);
        current.setBold(c.bold);
        current.setItalic(c.italic);
        dlg->clear();
        dlg->pushFontCancel();
        chooseFontKeepingName(nullptr, current);
        ASSERT_EQ(dlg->fontRequests.size(), 1u);
        QFontDialog real;
        // The real dialog is given the offered font, and what it reports back is pushed as the
        // answer, as an OK without changes would give.
        real.setCurrentFont(dlg->fontRequests[0]);
        EXPECT_EQ(real.currentFont().family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(real.currentFont().bold(), c.bold);
        EXPECT_EQ(real.currentFont().italic(), c.italic);
        EXPECT_EQ(real.currentFont().pointSize(), 14);
        // OK without a change gives back the font as it was.
        dlg->pushFont(real.currentFont());
        const auto kept = chooseFontKeepingName(nullptr, current);
        ASSERT_TRUE(kept);
        // Returned unchanged, the offered face maps back to the classic name and the original 19
        // pixels.
        EXPECT_EQ(kept->family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(kept->pixelSize(), 19);
    }
    // Removed so later tests see untranslated strings.
    QCoreApplication::removeTranslator(&polish);
}

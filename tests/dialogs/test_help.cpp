// The help window: built-in notice, the help file beside the program, reloads, Esc.
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "help.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Expected notice for a missing help file, compared exactly: a line holding one space, 17 spaces
// before the message that names the file between doubled single quotes, a blank line, then 43
// spaces before the request line.
QString expectedNotice(const QString &name)
{
    return QStringLiteral(" \n") + QString(17, QLatin1Char(' '))
           + QStringLiteral("Nie widzę  w katalogu programu pliku pomocy - ''") + name
           + QStringLiteral("''.\n\n") + QString(43, QLatin1Char(' '))
           + QStringLiteral("Proszę dostarczyć mi ten plik!");
}

// A small RTF help page with a centred bold Arial title and an indented Times New Roman body;
// ShowsTheFileWithItsFormatting checks each of these.
const QByteArray kHelp = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
                         "{\\f1\\froman\\fcharset238 Times New Roman;}}"
                         "\\pard\\qc\\b\\f0\\fs28 Pomoc Orlika\\b0\\par"
                         "\\pard\\li400\\f1\\fs20 Klawisz F1 otwiera t\\'ea pomoc.\\par}";

// Points the program folder at a fresh temporary directory, so a test sees a help file only after
// writing one there.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Help files are looked up in this folder, not in the current directory (see
        // FileInTheCurrentDirectoryIsNotFound).
        platform::setProgramFolder(folder.path());
    }
    // Puts back the current directory that a test may have changed.
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // Creates or overwrites the file; the QFile closes when it goes out of scope, so the content
    // is on disk before a window reads it.
    void writeHelp(const QString &name, const QByteArray &content)
    {
        QFile f(folder.filePath(name));
        // A failed ASSERT here only leaves this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    // Taken when the fixture is built, before any test changes the directory.
    QString savedCurrent = QDir::currentPath();
};

TEST_F(HelpWindow, FormAndControls)
{
    TFhelp w(QStringLiteral("Orlik.rtf"));
    EXPECT_EQ(w.objectName(), QStringLiteral("Fhelp"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Plik pomocy"));
    EXPECT_EQ(w.size(), QSize(744, 415));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(w.toolTip(), QStringLiteral("Klawisz <ESC> zamyka to okno"));
    EXPECT_TRUE(w.RichEdit1->toolTip().isEmpty());   // the window's hint shows over the text
    EXPECT_TRUE(w.RichEdit1->isReadOnly());
    EXPECT_EQ(w.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(w.RichEdit1->font().bold());
    EXPECT_EQ(w.RichEdit1->font().pixelSize(), 13);
    EXPECT_EQ(w.Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(w.Panel1->frameWidth(), 4);
    w.show();
    // After show, the panel fills the whole window and the editor fills the panel's contents
    // inside its 4-pixel frame.
    EXPECT_EQ(w.Panel1->geometry(), w.rect());
    EXPECT_EQ(w.RichEdit1->geometry(), w.Panel1->contentsRect());
}

TEST_F(HelpWindow, HintShowsOverTheText)
{
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    QWidget *viewport = w.RichEdit1->viewport();
    // A tooltip event sent to the viewport must bring up the window's hint, since the editor
    // itself has none.
    QHelpEvent e(QEvent::ToolTip, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &e);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Klawisz <ESC> zamyka to okno"));
    // Hidden so the tooltip does not carry over into later tests.
    QToolTip::hideText();
}

TEST_F(HelpWindow, WithoutTheFileTheNoticeNamesIt)
{
    // Two names show that the notice names whichever file was asked for.
    for (const QString name : {QStringLiteral("Orlik.rtf"), QStringLiteral("Czeladnik.rtf")}) {
        SCOPED_TRACE(name.toStdString());
        TFhelp w(name);
        w.show();
        EXPECT_EQ(w.RichEdit1->toPlainText(), expectedNotice(name));
        EXPECT_TRUE(dialogs->messages.empty());
        // The paragraph at the current position hangs: 25 pt first line, 15 pt more after.
        const QTextBlockFormat b = w.RichEdit1->textCursor().blockFormat();
        // A first-line indent of -15 on a left margin of 40 gives 25 for the first line.
        EXPECT_DOUBLE_EQ(b.leftMargin() + b.textIndent(), 25.0);
        EXPECT_DOUBLE_EQ(b.leftMargin(), 40.0);
        EXPECT_DOUBLE_EQ(b.rightMargin(), 0.0);
    }
}

TEST_F(HelpWindow, FileInTheCurrentDirectoryIsNotFound)
{
    // The help file exists only in the current directory, and the window must still show the
    // notice.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile f(other.filePath(QStringLiteral("Orlik.rtf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kHelp);
    f.close();
    QDir::setCurrent(other.path());
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    EXPECT_EQ(w.RichEdit1->toPlainText(), expectedNotice(QStringLiteral("Orlik.rtf")));
}

TEST_F(HelpWindow, ShowsTheFileWithItsFormatting)
{
    writeHelp(QStringLiteral("Czeladnik.rtf"), kHelp);
    TFhelp w(QStringLiteral("Czeladnik.rtf"));
    w.show();
    QTextDocument *doc = w.RichEdit1->document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("Pomoc Orlika\nKlawisz F1 otwiera tę pomoc."));
    const QTextBlock title = doc->begin();
    // Only the horizontal alignment bits are compared.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTextCursor c(doc);
    // Position 2 lies inside the title; \fs28 is in half-points, so 14 pt.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 14.0);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    const QTextBlock body = title.next();
    // \li400 is in twips, 400 / 20 = 20 pt.
    EXPECT_DOUBLE_EQ(body.blockFormat().leftMargin(), 20.0);
    c.setPosition(body.position() + 2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Times New Roman")});
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HelpWindow, ResizeReloadsTheFile)
{
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    EXPECT_EQ(w.RichEdit1->toPlainText(), expectedNotice(QStringLiteral("Orlik.rtf")));

    // Written after the window was shown, so only the resize that follows picks it up.
    writeHelp(QStringLiteral("Orlik.rtf"), "{\\rtf1 pierwsza}");
    w.resize(600, 300);
    // Delivers the resize event, which triggers the reload.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.RichEdit1->toPlainText(), QStringLiteral("pierwsza"));

    writeHelp(QStringLiteral("Orlik.rtf"), "{\\rtf1 druga}");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.RichEdit1->toPlainText(), QStringLiteral("pierwsza"));   // no resize, no reload
    w.resize(744, 415);
    QCoreApplication::processEvents();
    // Resizing back to the first size reloads again and shows the second content.
    EXPECT_EQ(w.RichEdit1->toPlainText(), QStringLiteral("druga"));
}

TEST_F(HelpWindow, UnreadableFileIsReportedAndLeavesTheTextEmpty)
{
    // A folder under the help file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Orlik.rtf")));
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    // The failure is reported as an error message naming the full path.
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Nie mogę otworzyć pliku „%1”.").arg(folder.filePath(QStringLiteral("Orlik.rtf"))));
    // The text stays empty; the missing-file notice is not shown in this case.
    EXPECT_TRUE(w.RichEdit1->toPlainText().isEmpty());
}

TEST_F(HelpWindow, EscClosesWhereverTheFocusIs)
{
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    w.RichEdit1->setFocus();
    QTest::keyClick(w.RichEdit1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Esc ends the window as Accepted, not with QDialog's usual Rejected.
    EXPECT_EQ(w.result(), QDialog::Accepted);

    TFhelp v(QStringLiteral("Orlik.rtf"));
    v.show();
    // Esc sent to the viewport closes the window as well.
    QTest::keyClick(v.RichEdit1->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(HelpWindow, TextCannotBeChanged)
{
    TFhelp w(QStringLiteral("Orlik.rtf"));
    w.show();
    const QString before = w.RichEdit1->toPlainText();
    w.RichEdit1->setFocus();
    QTest::keyClicks(w.RichEdit1, "abc");
    QTest::keyClick(w.RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(w.RichEdit1, Qt::Key_Delete);
    // Return neither edits the text nor closes the window.
    QTest::keyClick(w.RichEdit1, Qt::Key_Return);
    EXPECT_EQ(w.RichEdit1->toPlainText(), before);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(HelpWindow, ShowHelpRunsAFreshWindowModally)
{
    writeHelp(QStringLiteral("Orlik.rtf"), "{\\rtf1\\ansi\\ansicpg1250 tre\\'9c\\'e6}");
    QPointer<QDialog> seen;
    QString text;
    // The hook calls show() before reading the text, as the other tests do before checking
    // content.
    platform::setModalHook([&](QDialog *d) {
        seen = d;
        auto *help = qobject_cast<TFhelp *>(d);
        EXPECT_NE(help, nullptr);
        if (help) {
            help->show();
            text = help->RichEdit1->toPlainText();
        }
        return int(QDialog::Accepted);
    });
    ShowHelp(QStringLiteral("Orlik.rtf"));
    // ShowHelp destroys its window once the modal run returns.
    EXPECT_TRUE(seen.isNull());   // destroyed afterwards
    EXPECT_EQ(text, QStringLiteral("treść"));
}

} // namespace

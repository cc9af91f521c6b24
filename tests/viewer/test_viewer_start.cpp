// Start, settings file and the lesson list.
#include "ViewerFixture.h"
#include "StoreErrors.h"

#include "PhraseCipher.h"

#include <QApplication>
#include <QCheckBox>
#include <QWindow>
#include <limits>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

using platform::TColor;

TEST_F(ViewerTest, StartWithoutSettingsKeepsDesignedValues)
{
    start();
    EXPECT_TRUE(FMain->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(FPliki->isVisible());
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(ui<QFrame>(FMain, "pnlAutor")->isHidden());
    EXPECT_EQ(buf().lblRekord, "00");
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "brak");
    // The main window and the bottom panel's caption colour keep their designed values when no
    // settings file exists.
    EXPECT_EQ(FMain->Color(), platform::clBackground);
    EXPECT_EQ(FMain->pnlDolnyFontColor(), platform::clMaroon);
    EXPECT_EQ(layout().lblLewoObraz, "010");
    EXPECT_EQ(layout().Okno(1).Top, "632");
    EXPECT_EQ(layout().Okno(2).Szer, "312");
    EXPECT_EQ(core().lblSpin(), "4") << "the hidden display time starts as the user's";
    EXPECT_EQ(layout().Okno(1).Look.FontColor, platform::clYellow);
    EXPECT_TRUE(layout().Okno(1).Look.Font.bold());
    EXPECT_EQ(ui<QLineEdit>(FMain, "edHaslo")->text(), QString::fromUtf8(DefaultLessonKey()));
    EXPECT_EQ(ui<QLineEdit>(FMain, "edHaslo")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
    // The spin box steps by 2 seconds.
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->singleStep(), 2);
    EXPECT_EQ(ui<QScrollBar>(FMain, "SB1")->value(), 32723);
    EXPECT_EQ(ui<QScrollBar>(FMain, "SB1")->maximum(), 65535);
    EXPECT_EQ(ui<QScrollBar>(FMain, "SB1")->singleStep(), 10);
    EXPECT_TRUE(vol->calls.empty()) << "the initial volume is not applied";
    EXPECT_FALSE(core().HasLesson());
    EXPECT_TRUE(dlg->messages.empty());
}

// For each direct-child label ending in a colon, the nearest widget to its right on the same line
// (within 12 px vertically) must start no earlier than the label's preferred width ends.
TEST_F(ViewerTest, PanelLabelsStayClearOfTheControlsAfterThem)
{
    start();
    FMain->BitAutoraClick();
    for (QWidget *panel : {static_cast<QWidget *>(ui<QFrame>(FMain, "pnlDolny")), static_cast<QWidget *>(ui<QFrame>(FMain, "pnlAutor"))}) {
        const auto children = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *w : children) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label || label->text().isEmpty() || !label->text().endsWith(u':'))
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // The nearest control to the right of the label on its line.
            int next = std::numeric_limits<int>::max();
            for (QWidget *o : children)
                if (o != label && o->x() > label->x() && std::abs(o->y() - label->y()) < 12)
                    next = std::min(next, o->x());
            EXPECT_LE(label->x() + label->sizeHint().width(), next);
        }
    }
}

TEST_F(ViewerTest, NavigationAndShowWithoutALessonDoNothing)
{
    start();
    FMain->mnuPierwszyClick();
    FMain->mnuNastepnyClick();
    FMain->mnuPoprzedniClick();
    FMain->mnuOstatniClick();
    // Every navigation command, the show and Ctrl+F2 do nothing with no lesson open: no message,
    // no record and no timer.
    FMain->mnuAutoClick();
    QApplication::setActiveWindow(FMain);
    QTest::keyClick(FMain, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    EXPECT_EQ(buf().lblRekord, "00");
    EXPECT_FALSE(core().Timer11().Enabled());
    EXPECT_FALSE(FObraz->isVisible());
}

TEST_F(ViewerTest, SettingsNamingADeletedLessonStartsWithoutLesson)
{
    const QString gone = path(QStringLiteral("usunieta.db"));
    writeIni(QStringLiteral("[Plik]\nNazwa=%1\n").arg(gone));
    start();
    EXPECT_FALSE(core().HasLesson());
    // A lesson named in the settings but deleted is skipped silently and is not created.
    EXPECT_FALSE(QFile::exists(gone)) << "no file is created for a missing lesson";
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "brak");
}

TEST_F(ViewerTest, SettingsWithOnlyLessonNameOpensItAndMakesFontsPlain)
{
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "Pies")};
    const QString p = path(QStringLiteral("start.db"));
    fixture::writeLesson(bytes(p), l);
    writeIni(QStringLiteral("[Plik]\nNazwa=%1\n").arg(p));
    start();
    ASSERT_TRUE(core().HasLesson());
    // Opening the lesson at start shows the list window and counts its two records.
    EXPECT_TRUE(FPliki->isVisible());
    EXPECT_EQ(buf().LabelCount, "2");
    EXPECT_EQ(buf().lblDir, dir.path());
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "start.db");
    // Reading the settings makes both phrase fonts non-bold, while the colours stay as designed.
    EXPECT_FALSE(layout().Okno(1).Look.Font.bold());
    EXPECT_FALSE(layout().Okno(2).Look.Font.bold());
    EXPECT_EQ(layout().Okno(1).Look.Color, platform::clBlack);
    EXPECT_EQ(layout().Okno(1).Look.FontColor, platform::clYellow);
    EXPECT_EQ(FMain->Color(), platform::clBackground);
    EXPECT_EQ(layout().lblLewoObraz, "10");
    EXPECT_EQ(layout().Okno(1).Lewa, "010");
    EXPECT_FALSE(ui<QCheckBox>(FMain, "CheckRepetuj")->isChecked());
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
}

TEST_F(ViewerTest, SettingsReadMalformedValuesGiveDefaults)
{
    // Section and key names match whatever their case. "tak" does not set a check box, 0x0A and
    // $FF are read as hexadecimal (10 and 255), 5 counts as set, and "abc" falls back to the
    // default colour.
    writeIni(QStringLiteral("[plik]\nrepetuj=tak\nSpin=0x0A\nOd_Tylu=5\n[Plansza]\nKolor=abc\nLitery=$FF\n"));
    start();
    EXPECT_FALSE(ui<QCheckBox>(FMain, "CheckRepetuj")->isChecked());
    EXPECT_TRUE(ui<QCheckBox>(FMain, "CheckTyl")->isChecked());
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 10);
    EXPECT_EQ(FMain->Color(), platform::clBackground);
    EXPECT_EQ(FMain->pnlDolnyFontColor(), 0xFF);
}

TEST_F(ViewerTest, SaveCommandWritesSettingsThatComeBackAfterRestart)
{
    start();
    // Window II's colour and font through the menu; the screen keeps its system colour.
    dlg->pushColor(QColor(10, 20, 30));
    act("mnuKolor_okna2")->trigger();
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(21);
    f.setItalic(true);
    f.setUnderline(true);
    dlg->pushFont(f);
    act("mnuFonty_okna2")->trigger();
    dlg->pushColor(QColor(0, 0, 255));
    act("mnuLitery")->trigger();
    ui<QCheckBox>(FMain, "CheckRepetuj")->setChecked(true);
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(6);
    Form1->show();
    Form1->setGeometry(100, 110, 400, 90);

    act("mnuUkryj_okna")->trigger();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    const QString ini = readIni().remove(QLatin1Char(' '));
    EXPECT_TRUE(ini.contains(QStringLiteral("Kolor=-2147483647"))) << ini.toStdString();
    // Blue QColor(0, 0, 255) is stored with blue in the highest byte: 0xFF0000 = 16711680.
    EXPECT_TRUE(ini.contains(QStringLiteral("Litery=16711680"))) << ini.toStdString();
    // Window II's colour QColor(10, 20, 30) is stored as 30 * 65536 + 20 * 256 + 10 = 1971210.
    EXPECT_TRUE(ini.contains(QStringLiteral("Kolor=1971210"))) << ini.toStdString();
    // Italic counts 2 (see the font tests), so italic with underline giving 6 puts underline at 4.
    EXPECT_TRUE(ini.contains(QStringLiteral("FontStyle=6"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("FontSize=21"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Repetuj=1"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Spin=6"))) << ini.toStdString();
    // Sections are written in a fixed order: the picture before window I, and font II before the
    // screen settings.
    EXPECT_LT(ini.indexOf(QStringLiteral("[Obraz]")), ini.indexOf(QStringLiteral("[Okno1]")));
    EXPECT_LT(ini.indexOf(QStringLiteral("[Font2]")), ini.indexOf(QStringLiteral("[Plansza]")));

    destroyViewerWindows();
    start();
    EXPECT_EQ(FMain->Color(), platform::clBackground);
    EXPECT_EQ(FMain->pnlDolnyFontColor(), TColor(0xFF0000));
    EXPECT_EQ(layout().Okno(2).Look.Color, TColor(30 * 65536 + 20 * 256 + 10));
    EXPECT_EQ(layout().Okno(2).Look.Font.family(), f.family());
    EXPECT_EQ(layout().Okno(2).Look.Font.pointSize(), 21);
    EXPECT_TRUE(layout().Okno(2).Look.Font.italic());
    EXPECT_TRUE(layout().Okno(2).Look.Font.underline());
    EXPECT_FALSE(layout().Okno(2).Look.Font.bold());
    EXPECT_EQ(layout().Okno(1).Look.Font.pointSize(), 14) << "19 pixels are stored as 14 points";
    // Window I's place and size set by hand are saved and read back as text fields.
    EXPECT_EQ(layout().Okno(1).Lewa, "100");
    EXPECT_EQ(layout().Okno(1).Szer, "400");
    EXPECT_TRUE(ui<QCheckBox>(FMain, "CheckRepetuj")->isChecked());
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 6);

    // Window I takes its saved place and look when shown.
    Form1->show();
    EXPECT_EQ(Form1->geometry(), QRect(100, 110, 400, 90));
}

TEST_F(ViewerTest, RefusedSettingsWriteIsReported)
{
    start();
    // A folder named Orlik.ini makes the settings write fail, and the message names the full path.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Orlik.ini")));
    act("mnuUkryj_okna")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].text, QStringLiteral("Unable to write to ") + path(QStringLiteral("Orlik.ini")));
}

TEST_F(ViewerTest, OpeningALessonListsItsRecords)
{
    start();
    fixture::RawLesson l;
    // lp values "9", "10" and "001" test the text order. Phrase one of "9" is stored in
    // Windows-1250.
    l.records = {rec("9", platform::toAnsiStd(QStringLiteral("Dziewięć")), "nine", "a.wav", "b.wav"), rec("10", "Dziesięć", "ten"),
                 rec("001", "Jeden", "one")};
    l.identities[0].lekcja = "Liczby";
    const QString p = openLesson(l);

    // Opening asks for exactly one file through a dialog filtered on *.db.
    ASSERT_EQ(dlg->fileRequests.size(), 1u);
    EXPECT_TRUE(dlg->fileRequests[0].filter.contains(QStringLiteral("*.db")));
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    EXPECT_EQ(buf().lblBaza, p);
    EXPECT_EQ(buf().lblDir, dir.path());
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "lekcja.db");
    // "3 na 00": three records, none chosen yet.
    EXPECT_EQ(ui<QLabel>(FMain, "lblNa_pliku")->text(), "3 na 00");
    EXPECT_EQ(ui<QLabel>(FMain, "lblLekcja")->text(), "Liczby");
    EXPECT_EQ(buf().edlekcja, "Liczby");
    EXPECT_EQ(buf().edID2, "1");
    EXPECT_EQ(buf().edkod1, "9F0AC61B3D");
    EXPECT_TRUE(FPliki->isVisible());

    TFajny *g = grid();
    // Four rows: the header row plus three records.
    ASSERT_EQ(g->RowCount(), 4);
    ASSERT_EQ(g->ColCount(), 9);
    const char *headers[9] = {"Nr", "ID", "  Lp.", "    Fraza pierwsza", "     Fraza druga",
                              " Plik dźwiękowy 1", " Plik dźwiękowy 2", "zn1", "zn2"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(g->Cells(c, 0), QString::fromUtf8(headers[c])) << c;
    EXPECT_EQ(g->ColWidths(0), 30);
    // The ID column has width 0, so it is hidden.
    EXPECT_EQ(g->ColWidths(1), 0);
    EXPECT_EQ(g->ColWidths(2), 40);
    EXPECT_EQ(g->ColWidths(3), 140);
    EXPECT_EQ(g->ColWidths(4), 130);
    for (int c = 5; c <= 8; ++c)
        EXPECT_LE(g->ColWidths(c), 0) << "column " << c << " is hidden";
    // Text order of lp: "001", "10", "9".
    EXPECT_EQ(g->Cells(2, 1), "001");
    EXPECT_EQ(g->Cells(2, 2), "10");
    EXPECT_EQ(g->Cells(2, 3), "9");
    // Row 3 holds "9", numbered 3 in the list but carrying ID 1 as the first record written.
    EXPECT_EQ(g->Cells(0, 3), "3");
    EXPECT_EQ(g->Cells(1, 3), "1");
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("Dziewięć"));
    EXPECT_EQ(g->Cells(5, 3), "a.wav");
    EXPECT_EQ(g->Cells(7, 3), "Nie");
    EXPECT_FALSE(g->SortOnClick());
}

TEST_F(ViewerTest, PolishTextIsShownFromWindows1250)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", fixture::kPolishLetters, "x")};
    openLesson(l);
    EXPECT_EQ(grid()->Cells(3, 1), QStringLiteral("ąćęłńóśźż"));
}

// An empty lesson replaces only the file path and folder label. The list, record count and lesson
// title stay from the lesson before.
TEST_F(ViewerTest, EmptyLessonLeavesThePreviousListInPlace)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola")};
    l.identities[0].lekcja = "Pierwsza";
    openLesson(l);
    fixture::RawLesson empty;
    empty.identities[0].lekcja = "Pusta";
    const QString p = openLesson(empty, QStringLiteral("pusta.db"));
    EXPECT_EQ(grid()->Cells(3, 1), "Ala");
    EXPECT_EQ(buf().LabelCount, "1");
    EXPECT_EQ(ui<QLabel>(FMain, "lblLekcja")->text(), "Pierwsza");
    EXPECT_EQ(buf().lblBaza, p);
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "pusta.db");
    EXPECT_EQ(ui<QLabel>(FMain, "lblNa_pliku")->text(), "1 na 00");
}

TEST_F(ViewerTest, FileWithoutMowaIsRepairedAndListUntouched)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola")};
    openLesson(l);
    const QString p = path(QStringLiteral("bez.db"));
    // A file holding only the autor table is given an empty mowa table with a picture BLOB column.
    // The open then stops there, leaving the previous lesson in the list and label.
    fixture::rawExec(bytes(p), fixture::kCreateAutor);   // a lesson that lost mowa
    dlg->pushOpenFile(p);
    act("mnuBaza")->trigger();
    EXPECT_TRUE(dlg->messages.empty());
    const auto rows = fixture::query(bytes(p), "SELECT sql FROM sqlite_master WHERE name='mowa'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0][0].bytes.find("picture BLOB COLLATE NOCASE"), std::string::npos);
    EXPECT_EQ(fixture::countRows(bytes(p), "mowa"), 0);
    EXPECT_EQ(grid()->Cells(3, 1), "Ala");
    EXPECT_EQ(ui<QLabel>(FMain, "lblKatalog")->text(), "lekcja.db") << "the repair ends the open";
}

TEST_F(ViewerTest, MissingIdentityRowIsReportedAndDoubledListsTwice)
{
    start();
    fixture::RawLesson none;
    none.records = {rec("001", "Ala", "Ola")};
    // With no identity row, reading fails with one warning and the list stays empty.
    none.identities.clear();
    openLesson(none);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].text, QStringLiteral("Błąd podczas odczytu bazy danych!"));
    EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Warning);
    EXPECT_TRUE(grid()->Cells(3, 1).isEmpty());

    dlg->clear();
    fixture::RawLesson twice;
    twice.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "Pies")};
    // A doubled identity row lists each record twice: a count of 4 and five rows with the header.
    twice.identities.push_back(twice.identities[0]);
    openLesson(twice, QStringLiteral("dwa.db"));
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_EQ(buf().LabelCount, "4");
    EXPECT_EQ(grid()->RowCount(), 5);
}

TEST_F(ViewerTest, OpenCancelledChangesNothing)
{
    start();
    dlg->pushOpenCancel();
    act("pupKatalog")->trigger();
    EXPECT_FALSE(core().HasLesson());
    EXPECT_EQ(dlg->fileRequests.size(), 1u);
}

TEST_F(ViewerTest, NotADatabaseIsReportedByTheDefaultHandler)
{
    start();
    const QString p = path(QStringLiteral("zly.db"));
    // 4096 bytes of 'x' are not a database, so the store's own failure reaches the default error
    // handler.
    ASSERT_TRUE(writeFileBytes(p, QByteArray(4096, 'x')));
    dlg->pushOpenFile(p);
    act("mnuBaza")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Error);
    // Polish first, saying what happened and what to do; the store's own text below.
    const QStringList lines = dlg->messages[0].text.split(u'\n');
    EXPECT_EQ(lines.first(), QString::fromUtf8(lesson::StoreFailureSentence(lesson::StoreFailure::Damaged)));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Error executing SQL"))) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("file is not a database")));
}

TEST_F(ViewerTest, ClickChoosesAndDoubleClickShows)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "Pies")};
    openLesson(l);
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(12);
    grid()->setRow(2);
    EXPECT_EQ(buf().edID, "2");
    EXPECT_EQ(buf().lblRekord, "2");
    // "2 na 2": record 2 of two records.
    EXPECT_EQ(ui<QLabel>(FMain, "lblNa_pliku")->text(), "2 na 2");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4) << "the user's display time comes back";
    EXPECT_FALSE(FObraz->isVisible()) << "a click only chooses";
    // A double-click shows the chosen record in the picture and phrase windows.
    FPliki->G1DblClick();
    EXPECT_TRUE(FObraz->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->text(), "Kot");
}

TEST_F(ViewerTest, ClickOnAnEmptyCellChoosesItsRow)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "")};
    openLesson(l);
    ASSERT_TRUE(FPliki->isVisible());
    QWidget *cells = grid()->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, {}, grid()->CellRect(3, 1).center());
    ASSERT_EQ(buf().edID, "1");
    // Record 2's phrase two is empty, so its cell is blank. Clicking or double-clicking it must
    // still choose and show record 2.
    const QPoint empty = grid()->CellRect(4, 2).center();
    QTest::mouseClick(cells, Qt::LeftButton, {}, empty);
    EXPECT_EQ(grid()->Row(), 2);
    EXPECT_EQ(buf().edID, "2");
    EXPECT_EQ(buf().lblRekord, "2");
    QTest::mouseDClick(cells, Qt::LeftButton, {}, empty);
    EXPECT_EQ(buf().Memo1(), "Kot");
    EXPECT_TRUE(FObraz->isVisible());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
}

// A message from opening the last lesson must not stand on a blank screen.
TEST_F(ViewerTest, StartupWarningAppearsOverTheDrawnMainWindow)
{
    // Counts paint events for any widget whose window is FMain. It returns false so every event
    // still reaches its widget.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            auto *w = qobject_cast<QWidget *>(o);
            paints += e->type() == QEvent::Paint && w && w->window() == FMain ? 1 : 0;
            return false;
        }
    } counter;
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola")};
    l.identities.clear();   // no author row: the list cannot be read
    const QString p = path(QStringLiteral("bez_autora.db"));
    fixture::writeLesson(bytes(p), l);
    writeIni(QStringLiteral("[Plik]\nNazwa=%1\n").arg(p));
    int paintsAtMessage = -1;
    bool exposedAtMessage = false;
    // Notes the paint count and whether FMain is exposed at the moment the warning is raised,
    // before the dialog blocks.
    dlg->onMessage = [&](const RecordedMessage &) {
        paintsAtMessage = counter.paints;
        exposedAtMessage = FMain->windowHandle() && FMain->windowHandle()->isExposed();
    };
    // The windows are created without start(), so the filter is installed before the first show
    // and catches the first paints.
    createViewerWindows();
    qApp->installEventFilter(&counter);
    FMain->show();
    // Processes events for at most 100 rounds while waiting for the warning from the deferred
    // lesson open.
    for (int i = 0; i < 100 && dlg->messages.empty(); ++i)
        QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].text, QStringLiteral("Błąd podczas odczytu bazy danych!"));
    EXPECT_TRUE(exposedAtMessage);
    EXPECT_GT(paintsAtMessage, 0);
    // Resetting the callback keeps it from touching this test's locals after they are gone.
    dlg->onMessage = nullptr;
}

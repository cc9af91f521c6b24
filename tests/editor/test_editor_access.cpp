// Czeladnik heard by a screen reader and driven by the keyboard alone: every control
// named, the work starting in the first field, the menus opened from the keyboard,
// Tab in reading order, and an edit done with keys only.
#include "Edycja.h"

#include "Access.h"
#include "AccessWalk.h"
#include "Fajny.h"
#include "LessonFixture.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "asfind.h"
#include "help.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

class EditorAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::setProgramFolder(dir.path());
        w = std::make_unique<TFEdycja>();
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        w.reset();
        platform::setModalHook({});
    }
    template <class T = QWidget> T *find(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }
    QString focusName() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    std::string lesson()
    {
        fixture::RawLesson l;
        l.records.push_back({.lp = "001", .werset1 = "To jest kot.", .werset2 = "This is a cat."});
        l.records.push_back({.lp = "002", .werset1 = "To jest pies.", .werset2 = "This is a dog."});
        const std::string path = (dir.path() + QStringLiteral("/lekcja.db")).toStdString();
        fixture::writeLesson(path, l);
        return path;
    }

    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    std::unique_ptr<TFEdycja> w;
};

} // namespace

// Every focusable control has a name a listener can use; the table gives them. The
// shared find dialog and help window are checked here too.
TEST_F(EditorAccessTest, EveryFocusableControlHasItsName)
{
    const std::map<QString, QString> expected = {
        {"edautor", "Wprowadź kod autora"},
        {"edlekcja", "Symbol (bazy) lekcji"},
        {"bitKoduj_autora", "Zapis zmian"},
        {"bitSprawdzenie", "Sprawdź kod"},
        {"edSerial", "Klucz (serial) dla bazy"},
        {"edLp", "Kolejność aktywacji treści w bazie"},
        {"memo1", "Fraza 1"},
        {"Memo2", "Fraza 2"},
        {"bitKoduj1", "Koduj"},
        {"bitRozkoduj1", "Rozkoduj"},
        {"bitKoduj2", "Koduj"},
        {"bitRozkoduj2", "Rozkoduj"},
        {"btnFoto", "Foto"},
        {"btnUsuwa", "Usuń"},
        {"edMuzyk1", "Plik dźwiękowy 1"},
        {"bitmuzyk1", "Wprowadza do bazy plik do frazy 1"},
        {"edmuzyk2", "Plik dźwiękowy 2"},
        {"bitMuzyk2", "Wprowadza do bazy plik do frazy 2"},
        {"G1", "Lista rekordów"},
        {"bitPierwszy", "Pierwszy rekord"},
        {"bitPoprzedni", "Poprzedni rekord"},
        {"bitNastepny", "Następny rekord"},
        {"bitOstatni", "Ostatni rekord"},
        {"bitDodaj", "Dodaje rekord"},
        {"btnWstaw", "Wstawia dane do aktualnego rekordu"},
        {"bitDelete", "Usuwa widoczny rekord"},
        {"btnZeruj", "Czyść"},
        {"btnZamknij", "Zamknij"},
    };
    const auto nameless = axs::namelessControls(w.get());
    EXPECT_TRUE(nameless.empty()) << "nameless controls:\n" << axs::describe(nameless);
    int checked = 0;
    for (const axs::Control &c : axs::focusableControls(w.get())) {
        const auto it = expected.find(c.object);
        if (it == expected.end())
            continue;
        ++checked;
        EXPECT_EQ(c.name, it->second) << c.object.toStdString();
    }
    EXPECT_EQ(checked, int(expected.size()));
    EXPECT_TRUE(find<QWidget>("ScrollBox1")->accessibleName().startsWith(QStringLiteral("Obraz rekordu")));
    EXPECT_TRUE(axs::internalNames(w.get()).isEmpty()) << axs::internalNames(w.get()).join(u'\n').toStdString();

    Tfinddlg find(w.get());
    find.show();
    const auto findNameless = axs::namelessControls(&find);
    EXPECT_TRUE(findNameless.empty()) << axs::describe(findNameless);
    std::map<QString, QString> names;
    for (const axs::Control &c : axs::focusableControls(&find))
        names[c.object] = c.name;
    EXPECT_EQ(names[QStringLiteral("Search")], QStringLiteral("Szukana fraza"));
    TFhelp help(QStringLiteral("Czeladnik.rtf"), w.get());
    help.show();
    const auto helpNameless = axs::namelessControls(&help);
    EXPECT_TRUE(helpNameless.empty()) << axs::describe(helpNameless);
}

// A button showing a word is spoken by that word first (a voice command or a listener
// who sees the screen meets the same word); what it does is its description.
TEST_F(EditorAccessTest, ButtonsAreSpokenByTheWordOnThem)
{
    const auto mismatches = [](QWidget *root) {
        QStringList out;
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
            QString word = b->text();
            word.remove(QLatin1Char('&'));
            word = word.trimmed();
            if (word.isEmpty() || !word.front().isLetter() || b->accessibleName().isEmpty())
                continue;
            if (!b->accessibleName().startsWith(word, Qt::CaseInsensitive))
                out << QStringLiteral("%1: „%2” spoken „%3”").arg(b->objectName(), word, b->accessibleName());
        }
        return out;
    };
    EXPECT_EQ(mismatches(w.get()), QStringList());
    EXPECT_EQ(find<QAbstractButton>("bitPowiedz1")->accessibleName(), QStringLiteral("Powiedz, fraza 1"));
    EXPECT_EQ(find<QAbstractButton>("bitPowiedz1")->accessibleDescription(),
              QStringLiteral("Nagrywa frazę 1 mową syntetyczną"));
}

// F6 takes the keyboard to the record list and, pressed there, back to the field it
// came from: the list is one key away from any field.
TEST_F(EditorAccessTest, F6GoesToTheListAndBack)
{
    const std::string path = lesson();
    d->pushOpenFile(QString::fromStdString(path));
    w->mnuOpenClick();
    find<QLineEdit>("edautor")->setText(QString());   // a lesson without an author code unlocks
    ASSERT_FALSE(w->Locked());
    for (const char *field : {"memo1", "edLp", "edautor"}) {
        SCOPED_TRACE(field);
        find(field)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(focusName(), QStringLiteral("G1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(focusName(), QString::fromLatin1(field));
    }
}

// The work starts in the first field: the author code that unlocks editing.
TEST_F(EditorAccessTest, StartsInTheFirstField)
{
    EXPECT_EQ(focusName(), QStringLiteral("edautor"));
}

// The menus open from the keyboard with keys the program gives nothing else: Alt and
// a menu's first letter, and F10. None of them is a key of a command.
TEST_F(EditorAccessTest, MenusOpenFromTheKeyboard)
{
    const QKeySequence commandKeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3,
                                        Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_D,
                                        Qt::CTRL | Qt::Key_F, Qt::CTRL | Qt::Key_Insert,
                                        Qt::CTRL | Qt::Key_Delete};
    struct Case {
        QKeyCombination key;
        const char *menu;
    };
    const Case cases[] = {
        {Qt::ALT | Qt::Key_B, "mnuBaza"},
        {Qt::ALT | Qt::Key_E, "mnuEdycja"},
        {Qt::ALT | Qt::Key_S, "mnuSzukanie"},
        {QKeyCombination(Qt::Key_F10), "mnuBaza"},
    };
    for (const Case &c : cases) {
        for (const QKeySequence &k : commandKeys)
            EXPECT_NE(QKeySequence(c.key), k);
        QMenu *menu = w->menuBar()->findChild<QMenu *>(QLatin1String(c.menu));
        if (!menu)
            menu = w->findChild<QMenu *>(QLatin1String(c.menu));
        ASSERT_NE(menu, nullptr) << c.menu;
        QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_TRUE(menu->isVisible()) << c.menu;
        menu->hide();
        w->menuBar()->setActiveAction(nullptr);
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
    }
    // Alt+P: help, as its menu item gives it.
    int shown = 0;
    platform::setModalHook([&](QDialog *) {
        ++shown;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(shown, 1);
}

// A keyboard-only edit: Alt+B and the arrows open the lesson, the author code is typed
// where the work starts, Ctrl+P brings the first record, Tab reaches phrase 1 through
// the fields in reading order, and Ctrl+Ins saves the changed phrase.
TEST_F(EditorAccessTest, KeyboardOnlyEdit)
{
    const std::string path = lesson();
    d->pushOpenFile(QString::fromStdString(path));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);   // Baza
    QMenu *baza = w->findChild<QMenu *>(QStringLiteral("mnuBaza"));
    ASSERT_TRUE(baza && baza->isVisible());
    QTest::keyClick(baza, Qt::Key_Down);                                          // Otwórz bazę
    QTest::keyClick(baza, Qt::Key_Return);
    ASSERT_EQ(find<QLabel>("LabelCount")->text(), QStringLiteral("2"));
    w->activateWindow();
    QApplication::setActiveWindow(w.get());

    auto *edautor = find<QLineEdit>("edautor");
    edautor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edautor, Qt::Key_A, Qt::ControlModifier);                    // the code
    QTest::keyClick(edautor, Qt::Key_Delete);                                     // is empty
    ASSERT_FALSE(w->Locked());

    QTest::keyClick(edautor, Qt::Key_P, Qt::ControlModifier);                    // first record
    QTest::keyClick(edautor, Qt::Key_F2);                                         // into the fields
    EXPECT_EQ(TFEdycja::memoText(find<QPlainTextEdit>("memo1")), QStringLiteral("To jest kot."));
    // Tab through the fields to phrase 1 and add to it.
    for (int i = 0; i < 30 && focusName() != QLatin1String("memo1"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("memo1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" Miau."));
    d->pushAnswer(platform::MsgResult::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);  // save
    EXPECT_EQ(fixture::readValue(path, "mowa", "werset1", 1).bytes, "To jest kot. Miau.");
}

/*
 * Covers the dialog layer. Windows-style file filters are turned into Qt's form, and scripted
 * dialogs answer asks, file, colour and font requests from queues while recording each request in
 * call order. A modal hook takes the place of running a dialog and returns its result.
 */
#include "Dialogs.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace platform;

// "label|patterns" pairs become "label (patterns)" joined by ";;". Patterns are separated by
// spaces and "*.*" becomes "*". A label with no patterns in it gets them appended, as in
// "Dźwięki|*.wav;*.mp3" to "Dźwięki (*.wav *.mp3)". Empty input gives empty output.
TEST(Dialogs, QtFilterFromWindowsForm)
{
    struct Case {
        const char *windows;
        const char *qt;
    };
    const Case cases[] = {
        {"Pliki bazowe (*.db)|*.db|Dowolne pliki (*.*)|*.*", "Pliki bazowe (*.db);;Dowolne pliki (*)"},
        {"Obrazy JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", "Obrazy JPEG (*.jpg *.jpeg)"},
        {"Dźwięki|*.wav;*.mp3", "Dźwięki (*.wav *.mp3)"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
}

TEST(Dialogs, ScriptedAnswersAndDefaults)
{
    ScopedScriptedDialogs d;
    d->pushAnswer(MsgResult::No);
    // Only one answer is queued, so this ask takes No. The next two fall back to defaults, Yes and
    // Ok, the first button of their sets.
    EXPECT_EQ(ask(nullptr, QStringLiteral("Usunąć?"), MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(ask(nullptr, QStringLiteral("Zapisać?"), MsgButtons::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(ask(nullptr, QStringLiteral("Dalej?"), MsgButtons::OkCancel), MsgResult::Ok);
    showWarning(nullptr, QStringLiteral("Uwaga"));
    showError(nullptr, QStringLiteral("Błąd"));
    showInfo(nullptr, QStringLiteral("Informacja"));
    // Three asks and three shows are recorded, which is why the warning sits at index 3.
    ASSERT_EQ(d->messages.size(), 6u);
    EXPECT_EQ(d->messages[0].answer, MsgResult::No);
    EXPECT_EQ(d->messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(d->messages[3].kind, MsgKind::Warning);
    EXPECT_EQ(d->messages[4].kind, MsgKind::Error);
    EXPECT_EQ(d->messages[5].buttons, MsgButtons::Ok);
    EXPECT_EQ(d->lastText(), QStringLiteral("Informacja"));

    d->pushOpenFile(QStringLiteral("/tmp/a.db"));
    EXPECT_EQ(dialogs().openFile(nullptr, "Otwórz", "/tmp", "Pliki (*.db)"), QStringLiteral("/tmp/a.db"));
    // With nothing queued, openFile gives nullopt as on Cancel. The request is still recorded, so
    // fileRequests reaches 3 and the save is at index 2.
    EXPECT_EQ(dialogs().openFile(nullptr, "Otwórz", "/tmp", "Pliki (*.db)"), std::nullopt);
    d->pushSaveFile(QStringLiteral("/tmp/b.db"));
    EXPECT_EQ(dialogs().saveFile(nullptr, "Zapisz", "/tmp", "zerowa.db", ""), QStringLiteral("/tmp/b.db"));
    ASSERT_EQ(d->fileRequests.size(), 3u);
    EXPECT_TRUE(d->fileRequests[2].save);
    EXPECT_EQ(d->fileRequests[2].fileName, "zerowa.db");

    d->pushColor(Qt::red);
    EXPECT_EQ(dialogs().chooseColor(nullptr, Qt::black), QColor(Qt::red));
    EXPECT_EQ(dialogs().chooseColor(nullptr, Qt::black), std::nullopt);
    EXPECT_EQ(d->colorRequests.size(), 2u);
    QFont f(QStringLiteral("Sans"), 14);
    d->pushFont(f);
    EXPECT_EQ(dialogs().chooseFont(nullptr, QFont()), f);
    EXPECT_EQ(dialogs().chooseFont(nullptr, QFont()), std::nullopt);
    // Zero left shows every pushed answer was used by exactly one request.
    EXPECT_EQ(d->pendingAnswers(), 0u);
}

TEST(Dialogs, ModalHookGetsTheDialog)
{
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    // The hook gets the very dialog passed to execModal and its return value becomes execModal's
    // result. It is cleared at the end so it cannot answer dialogs elsewhere.
    setModalHook([&](QDialog *dlg) {
        EXPECT_EQ(dlg, &dialog);
        edit->setText(QStringLiteral("kot"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(execModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("kot"));
    setModalHook({});
}

// Find and replace across a lesson's phrases: a table of queries over one small lesson
// (plain and encoded phrases), failures that must leave every record as it was, and the
// command driven through the real window.
#include "DiskFaults.h"
#include "Edycja.h"
#include "EdycjaReplace.h"
#include "PhraseReplace.h"

#include "AccessWalk.h"
#include "Fajny.h"
#include "LessonFixture.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "StoreErrors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>

namespace {

using editor::ReplaceQuery;
using editor::ReplaceRefused;
using Reason = editor::ReplaceRefused::Reason;

const std::string kKey = DefaultLessonKey();

// The two phrases of a record as the viewer shows them (lesson bytes).
using Shown = std::pair<std::string, std::string>;

// The lesson every case starts from; record 3 is encoded, as the editor encodes.
const std::array<Shown, 4> kLesson = {{
    {"Ala ma kota", "Ala has a cat"},
    {"Kot Ali", "kot"},
    {"Zielony kot", "Green cat"},
    {"Pies i \xBF\xF3\xB3w", "Dog"},   // „Pies i żółw”
}};

class RecordingView : public editor::IEditorView {
public:
    int reloads = 0;
    void ListChanged(const editor::ListChange &c) override
    {
        if (c.kind == editor::ListChange::Kind::Reload)
            ++reloads;
    }
    void CurrentRowChanged(int) override {}
    void LockChanged(bool) override {}
};

std::vector<fixture::RawRecord> fixtureRecords()
{
    std::vector<fixture::RawRecord> out;
    for (int i = 0; i < int(kLesson.size()); ++i) {
        fixture::RawRecord r{.lp = "00" + std::to_string(i + 1), .werset1 = kLesson[i].first,
                             .werset2 = kLesson[i].second, .muzyk1 = "a.wav", .muzyk2 = "b.wav"};
        if (i == 2) {
            const PhraseTexts one = EncodePhrase(kLesson[i].first, "a.wav", kKey);
            const PhraseTexts two = EncodePhrase(kLesson[i].second, "b.wav", kKey);
            r.werset1 = one.phrase;
            r.werset2 = two.phrase;
            r.muzyk1 = one.sound;
            r.muzyk2 = two.sound;
            r.znak1 = r.znak2 = std::string(kMarkEncoded);
        }
        out.push_back(r);
    }
    return out;
}

void writeFixture(const std::string &path)
{
    fixture::RawLesson l;
    l.records = fixtureRecords();
    fixture::writeLesson(path, l);
}

// The same lesson whose table refuses phrase 2 becoming `refused`: the store runs no
// trigger, so a constraint stops a write halfway.
void writeRefusingFixture(const std::string &path, const std::string &refused)
{
    std::filesystem::remove(path);
    fixture::rawExec(path, "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT "
                           "CHECK (werset2 <> '" + refused + "'), muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), "
                           "znak1 VARCHAR(3), znak2 VARCHAR(3), Picture BLOB COLLATE NOCASE);");
    fixture::rawExec(path, fixture::kCreateAutor);
    fixture::insertIdentity(path, fixture::RawLesson().identities.front());
    for (const fixture::RawRecord &r : fixtureRecords())
        fixture::insertRecord(path, r);
}

std::string stored(const std::string &path, int record, int field)
{
    return fixture::readValue(path, "mowa", field == 1 ? "werset1" : "werset2", record).bytes;
}

Shown shownRecord(const std::string &path, int record)
{
    return {ShownPhrase(stored(path, record, 1), kKey), ShownPhrase(stored(path, record, 2), kKey)};
}

class PhraseReplaceCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("phrasereplace-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        path = (dir / "lekcja.db").string();
    }
    void TearDown() override
    {
        s.Close();
        std::filesystem::remove_all(dir);
    }
    // A fresh lesson, opened and unlocked (its identity holds no author code).
    void openFresh(bool unlock = true)
    {
        s.Close();
        writeFixture(path);
        s.Open(path);
        s.ReadIdentity();
        if (unlock)
            ASSERT_TRUE(s.TryUnlock(""));
    }

    std::filesystem::path dir;
    std::string path;
    RecordingView view;
    editor::LessonSession s;
};

ReplaceQuery query(const char *find, const char *with, bool matchCase = false, bool one = true, bool two = true)
{
    return {QString::fromUtf8(find), QString::fromUtf8(with), matchCase, one, two};
}

} // namespace

// Each query over the same lesson: what the plan lists, how many records the write
// changes, and every record's phrases afterwards as the viewer shows them.
TEST_F(PhraseReplaceCore, QueriesOverTheLesson)
{
    struct Case {
        const char *name;
        ReplaceQuery q;
        int phrases;   // in the plan
        int records;   // changed
        std::array<Shown, 4> after;
    };
    const Case cases[] = {
        {"phrase 1 only", query("Ala", "Ola", true, true, false), 1, 1,
         {{{"Ola ma kota", "Ala has a cat"}, kLesson[1], kLesson[2], kLesson[3]}}},
        {"both phrases", query("Ala", "Ola", true), 2, 1,
         {{{"Ola ma kota", "Ola has a cat"}, kLesson[1], kLesson[2], kLesson[3]}}},
        {"regardless of case", query("KOT", "pies"), 4, 3,
         {{{"Ala ma piesa", "Ala has a cat"}, {"pies Ali", "pies"}, {"Zielony pies", "Green cat"}, kLesson[3]}}},
        {"case kept", query("kot", "pies", true), 3, 3,
         {{{"Ala ma piesa", "Ala has a cat"}, {"Kot Ali", "pies"}, {"Zielony pies", "Green cat"}, kLesson[3]}}},
        {"Polish letters regardless of case", query("ŻÓŁW", "kot"), 1, 1,
         {{kLesson[0], kLesson[1], kLesson[2], {"Pies i kot", "Dog"}}}},
        {"no match", query("żyrafa", "kot"), 0, 0, kLesson},
        {"same text back", query("kot", "kot", true), 0, 0, kLesson},
        {"encoded phrase on its decoded text", query("Green cat", "Zielony kot z ogonem ż", false, false, true), 1, 1,
         {{kLesson[0], kLesson[1], {"Zielony kot", "Zielony kot z ogonem \xBF"}, kLesson[3]}}},
        {"into an empty text", query(" ma kota", ""), 1, 1,
         {{{"Ala", "Ala has a cat"}, kLesson[1], kLesson[2], kLesson[3]}}},
        {"encoded phrase into an empty text", query("Green cat", ""), 1, 1,
         {{kLesson[0], kLesson[1], {"Zielony kot", ""}, kLesson[3]}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFresh();
        const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), c.q, kKey);
        EXPECT_EQ(int(plan.size()), c.phrases);
        view.reloads = 0;
        EXPECT_EQ(editor::ApplyReplace(s, plan, &view), c.records);
        EXPECT_EQ(view.reloads, c.records > 0 ? 1 : 0);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(shownRecord(path, r + 1), c.after[std::size_t(r)]) << "record " << r + 1;
    }
}

// The plan names each change by record and phrase, before and after as the viewer shows
// them, in lp order.
TEST_F(PhraseReplaceCore, PlanListsRecordPhraseAndTexts)
{
    openFresh();
    const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), query("kot", "pies"), kKey);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].lp, "001");
    EXPECT_EQ(plan[0].field, 1);
    EXPECT_EQ(plan[0].before, "Ala ma kota");
    EXPECT_EQ(plan[0].after, "Ala ma piesa");
    EXPECT_EQ(plan[1].lp, "002");
    EXPECT_EQ(plan[2].lp, "002");
    EXPECT_EQ(plan[2].field, 2);
    EXPECT_EQ(plan[3].lp, "003");
    EXPECT_TRUE(plan[3].encoded);
    EXPECT_EQ(plan[3].before, "Zielony kot");
    EXPECT_EQ(plan[3].storedBefore, stored(path, 3, 1));
    EXPECT_EQ(editor::RecordsTouched(plan), 3);
}

// An encoded phrase is stored encoded again, by the editor's rule: the other programs
// decode it to the new text; its sound name and mark stay as they were, and a plain
// phrase stays plain.
TEST_F(PhraseReplaceCore, EncodedPhraseIsStoredEncodedAgain)
{
    openFresh();
    const std::string soundBefore = fixture::readValue(path, "mowa", "muzyk1", 3).bytes;
    editor::ApplyReplace(s, editor::PlanReplace(s.Database(), query("kot", "\xC5\xBC\xC3\xB3\xC5\x82w"), kKey), &view);
    const std::string now = stored(path, 3, 1);
    EXPECT_TRUE(HasEncoderForm(now));
    EXPECT_EQ(PhraseCipher("D", now, kKey), "Zielony \xBF\xF3\xB3w");
    bool decoded = false;
    EXPECT_EQ(ShownPhrase(now, kKey, &decoded), "Zielony \xBF\xF3\xB3w");
    EXPECT_TRUE(decoded);
    EXPECT_EQ(fixture::readValue(path, "mowa", "muzyk1", 3).bytes, soundBefore);
    EXPECT_EQ(fixture::readValue(path, "mowa", "znak1", 3).bytes, kMarkEncoded);
    EXPECT_EQ(stored(path, 1, 1), "Ala ma \xBF\xF3\xB3wa");   // plain, byte for byte
    // An encoded phrase replaced into nothing is stored empty, not as an encoded nothing.
    editor::ApplyReplace(s, editor::PlanReplace(s.Database(), query("Zielony \xC5\xBC\xC3\xB3\xC5\x82w", ""), kKey),
                         &view);
    EXPECT_EQ(stored(path, 3, 1), "");
}

// Refusals come before anything is written, and say why in Polish.
TEST_F(PhraseReplaceCore, RefusalsWriteNothing)
{
    struct Case {
        const char *name;
        ReplaceQuery q;
        Reason reason;
        const char *said;   // words the refusal must hold
    };
    const Case cases[] = {
        {"a character outside Windows-1250", query("kot", "кот"), Reason::Unencodable, "„к”"},
        {"nothing to find", query("", "kot"), Reason::EmptyFind, "Znajdź:"},
        {"no phrase chosen", query("kot", "pies", false, false, false), Reason::NoPhrase, "Fraza 1"},
        {"a plain phrase that would read as encoded", query("Dog", "ABCD"), Reason::LooksEncoded, "„004”"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFresh();
        const std::string before = fixture::snapshot(path);
        try {
            editor::PlanReplace(s.Database(), c.q, kKey);
            ADD_FAILURE() << "not refused";
        } catch (const ReplaceRefused &e) {
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.said))) << e.what();
        }
        EXPECT_EQ(fixture::snapshot(path), before);
    }
}

// Replace is a write: refused while the lesson is locked, as every other write is.
TEST_F(PhraseReplaceCore, LockedLessonIsNotWritten)
{
    openFresh(false);
    ASSERT_TRUE(s.Locked());
    const std::string before = fixture::snapshot(path);
    const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), query("kot", "pies"), kKey);
    ASSERT_EQ(plan.size(), 4u);   // looking is no write
    try {
        editor::ApplyReplace(s, plan, &view);
        ADD_FAILURE() << "not refused";
    } catch (const ReplaceRefused &e) {
        EXPECT_EQ(e.reason(), Reason::Locked);
    }
    EXPECT_EQ(fixture::snapshot(path), before);
    EXPECT_EQ(view.reloads, 0);
}

// A failure in the middle of the write leaves every record as it was: a constraint that
// refuses the third of four phrases, a disk that fills up, a record changed meanwhile.
TEST_F(PhraseReplaceCore, FailureHalfwayLeavesEveryRecord)
{
    s.Close();
    writeRefusingFixture(path, "pies");
    s.Open(path);
    s.ReadIdentity();
    ASSERT_TRUE(s.TryUnlock(""));
    const std::string before = fixture::snapshot(path);
    const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), query("kot", "pies"), kKey);
    ASSERT_EQ(plan.size(), 4u);
    try {
        editor::ApplyReplace(s, plan, &view);
        ADD_FAILURE() << "written";
    } catch (const ReplaceRefused &) {
        ADD_FAILURE() << "refused instead of failing";
    } catch (const std::exception &e) {
        const std::string said = lesson::StoreErrorText(e);
        EXPECT_NE(said.find("polecenie nie zostało wykonane"), std::string::npos) << said;
        EXPECT_NE(said.find("CHECK constraint failed"), std::string::npos) << said;
    }
    EXPECT_EQ(fixture::snapshot(path), before);
    EXPECT_EQ(view.reloads, 0);
    // The connection is usable again: a plan the table takes is written.
    EXPECT_EQ(editor::ApplyReplace(s, editor::PlanReplace(s.Database(), query("kot", "kotek"), kKey), &view), 3);
    EXPECT_EQ(shownRecord(path, 3).first, "Zielony kotek");
}

TEST_F(PhraseReplaceCore, FullDiskLeavesEveryRecord)
{
    diskfaults::FaultyDisk disk;
    openFresh();
    const std::string before = fixture::snapshot(path);
    const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), query("kot", "pies"), kKey);
    for (const diskfaults::Fault f : {diskfaults::Fault::JournalWrite, diskfaults::Fault::DatabaseWrite,
                                      diskfaults::Fault::Sync}) {
        SCOPED_TRACE(diskfaults::nameOf(f));
        disk.fail(f);
        EXPECT_THROW(editor::ApplyReplace(s, plan, &view), std::exception);
        disk.fail(diskfaults::Fault::None);
        EXPECT_EQ(fixture::snapshot(path), before);
    }
    EXPECT_EQ(view.reloads, 0);
    s.Close();
}

TEST_F(PhraseReplaceCore, RecordChangedSinceThePlanStopsTheWhole)
{
    openFresh();
    const editor::ReplacePlan plan = editor::PlanReplace(s.Database(), query("kot", "pies"), kKey);
    fixture::rawExec(path, "UPDATE mowa SET werset2 = 'kot i pies' WHERE ID = 2;");
    const std::string before = fixture::snapshot(path);
    try {
        editor::ApplyReplace(s, plan, &view);
        ADD_FAILURE() << "written";
    } catch (const ReplaceRefused &e) {
        EXPECT_EQ(e.reason(), Reason::Changed);
        EXPECT_TRUE(e.text().contains(QStringLiteral("„002”"))) << e.what();
    }
    EXPECT_EQ(fixture::snapshot(path), before);
}

// ---------------------------------------------------------------- through the window

namespace {

class ReplaceWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
        platform::setProgramFolder(dir.path());
        w = std::make_unique<TFEdycja>();
        w->show();
        path = (dir.path() + QStringLiteral("/lekcja.db")).toStdString();
        writeFixture(path);
        d->pushOpenFile(QString::fromStdString(path));
        w->mnuOpenClick();
    }
    void TearDown() override
    {
        w.reset();
        platform::setModalHook({});
    }
    template <class T> T *find(const char *name) const { return w->findChild<T *>(QLatin1String(name)); }

    QTemporaryDir dir;
    std::string path;
    ScopedScriptedDialogs d;
    std::unique_ptr<TFEdycja> w;
};

} // namespace

// Ctrl+H, the fields filled, the preview lists the records it would change, „Zamień
// wszystkie” writes them: the list and the record in the fields show the new texts.
TEST_F(ReplaceWindow, CtrlHPreviewsThenReplacesAll)
{
    find<QLineEdit>("edautor")->setText(QString());
    ASSERT_FALSE(w->Locked());
    auto *grid = find<TFajny>("G1");
    grid->FocusCell(2, 1);
    w->mnuEdytujClick();   // record 001 in the fields
    ASSERT_EQ(w->CurrentID(), 1);

    QStringList listed;
    QString result, resultName;
    bool named = false;
    int shown = 0;
    platform::setModalHook([&](QDialog *dlg) {
        auto *r = qobject_cast<TReplaceDialog *>(dlg);
        if (!r)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(r->windowTitle(), QStringLiteral("Zamień w frazach"));
        EXPECT_TRUE(r->chkFraza1->isChecked() && r->chkFraza2->isChecked());
        EXPECT_FALSE(r->btnZamienWszystkie->isEnabled());
        r->show();
        named = axs::namelessControls(r).empty();
        r->edZnajdz->setText(QStringLiteral("al"));
        r->edZamienNa->setText(QStringLiteral("Ol"));
        QTest::keyClick(r->edZamienNa, Qt::Key_Return);   // Enter in a field shows the changes
        for (int i = 0; i < r->lstZmiany->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = r->lstZmiany->topLevelItem(i);
            listed << it->text(0) + u'|' + it->text(1) + u'|' + it->text(2) + u'|' + it->text(3);
        }
        EXPECT_EQ(r->focusWidget(), r->lstZmiany);
        EXPECT_TRUE(r->btnZamienWszystkie->isEnabled());
        r->btnZamienWszystkie->click();
        result = r->lblWynik->text();
        resultName = r->lblWynik->accessibleName();
        EXPECT_FALSE(r->btnZamienWszystkie->isEnabled());
        return int(QDialog::Accepted);
    });
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        GTEST_SKIP() << "no active window on this platform";
    find<QPlainTextEdit>("memo1")->setFocus();
    QTest::keyClick(find<QPlainTextEdit>("memo1"), Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(named);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("001|1|Ala ma kota|Ola ma kota"),
                                   QStringLiteral("001|2|Ala has a cat|Ola has a cat"),
                                   QStringLiteral("002|1|Kot Ali|Kot Oli")}));
    EXPECT_EQ(result, QStringLiteral("Zamieniono w 2 rekordach."));
    EXPECT_EQ(resultName, result);
    EXPECT_TRUE(d->messages.empty()) << d->lastText().toStdString();

    EXPECT_EQ(stored(path, 1, 1), "Ola ma kota");
    EXPECT_EQ(stored(path, 2, 1), "Kot Oli");
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("Ola ma kota"));
    EXPECT_EQ(grid->Cells(4, 1), QStringLiteral("Ola has a cat"));
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("Kot Oli"));
    EXPECT_EQ(TFEdycja::memoText(find<QPlainTextEdit>("memo1")), QStringLiteral("Ola ma kota"));
    EXPECT_EQ(TFEdycja::memoText(find<QPlainTextEdit>("Memo2")), QStringLiteral("Ola has a cat"));
    // The fields hold the record as written: nothing counts as an unsaved edit.
    EXPECT_EQ(find<QLabel>("lblRekord")->text(), QStringLiteral("1"));
    d->pushAnswer(platform::MsgResult::Yes);
    w->mnuZapis_zmianClick();
    EXPECT_EQ(stored(path, 1, 1), "Ola ma kota");
}

// A locked lesson: the preview works, the write is refused with the window's guidance
// on the lock and nothing changes.
TEST_F(ReplaceWindow, LockedLessonRefusesWithTheLockGuidance)
{
    ASSERT_TRUE(w->Locked());
    const std::string before = fixture::snapshot(path);
    int listed = -1;
    platform::setModalHook([&](QDialog *dlg) {
        auto *r = qobject_cast<TReplaceDialog *>(dlg);
        if (!r)
            return int(QDialog::Rejected);
        r->edZnajdz->setText(QStringLiteral("kot"));
        r->edZamienNa->setText(QStringLiteral("pies"));
        r->btnPokazZmiany->click();
        listed = r->lstZmiany->topLevelItemCount();
        r->btnZamienWszystkie->click();
        return int(QDialog::Rejected);
    });
    w->mnuZamienClick();
    EXPECT_EQ(listed, 4);
    ASSERT_EQ(d->messages.size(), 1u);
    EXPECT_TRUE(d->lastText().startsWith(QStringLiteral("Zamiana nie została wykonana"))) << d->lastText().toStdString();
    // The words the window shows beside the lock.
    EXPECT_TRUE(d->lastText().contains(QStringLiteral("„Wprowadź kod autora:”"))) << d->lastText().toStdString();
    EXPECT_EQ(fixture::snapshot(path), before);
}

// A failing write says what happened and what to do, then the store's own text.
TEST_F(ReplaceWindow, FailedWriteIsSaidAndChangesNothing)
{
    path = (dir.path() + QStringLiteral("/odmowa.db")).toStdString();
    writeRefusingFixture(path, "pies");
    d->pushOpenFile(QString::fromStdString(path));
    w->mnuOpenClick();
    find<QLineEdit>("edautor")->setText(QString());
    ASSERT_FALSE(w->Locked());
    const std::string before = fixture::snapshot(path);
    platform::setModalHook([&](QDialog *dlg) {
        auto *r = qobject_cast<TReplaceDialog *>(dlg);
        if (!r)
            return int(QDialog::Rejected);
        r->edZnajdz->setText(QStringLiteral("kot"));
        r->edZamienNa->setText(QStringLiteral("pies"));
        r->btnPokazZmiany->click();
        r->btnZamienWszystkie->click();
        EXPECT_TRUE(r->lblWynik->text().isEmpty() || !r->lblWynik->text().startsWith(QStringLiteral("Zamieniono")));
        return int(QDialog::Rejected);
    });
    w->mnuZamienClick();
    ASSERT_EQ(d->messages.size(), 1u);
    const QString said = d->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Zamiana nie została wykonana – żaden rekord nie został zmieniony")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("CHECK constraint failed"))) << said.toStdString();
    EXPECT_EQ(fixture::snapshot(path), before);
}

// The editor's core without any window or display: the lock and the identity, writes
// that keep the bytes of unedited fields, phrase encoding, and the list order that
// follows each edit exactly as a full read would give it.
#include "LessonIdentity.h"
#include "LessonFixture.h"
#include "LessonSession.h"
#include "PhraseCipher.h"
#include "PhraseCodec.h"
#include "PlaceholderJpeg.h"
#include "SoundOwner.h"
#include "multicrypt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using editor::FieldEdits;
using editor::LessonSession;
using editor::ListChange;

// Stands in for the window: keeps what the core last told it.
class RecordingView : public editor::IEditorView {
public:
    ListChange change;
    int changes = 0;
    int row = -1;
    std::vector<bool> locks;

    void ListChanged(const ListChange &c) override
    {
        change = c;
        ++changes;
    }
    void CurrentRowChanged(int r) override { row = r; }
    void LockChanged(bool locked) override { locks.push_back(locked); }
};

class EditorCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.SetView(&view);
        dir = std::filesystem::temp_directory_path() /
              ("editorcore-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char *name) const { return (dir / name).string(); }

    // The list change a write told the view.
    const ListChange &told() const { return view.change; }

    std::filesystem::path dir;
    RecordingView view;
    LessonSession s;
};

// ---------------------------------------------------------------- lock and identity

TEST_F(EditorCore, LockOpensOnlyForTheLessonsOwnAuthorCode)
{
    EXPECT_FALSE(s.TryUnlock(""));   // no lesson: nothing to unlock
    EXPECT_TRUE(s.Locked());

    const std::string p = path("nowa.db");
    LessonSession::CreateLesson(p);
    s.Open(p);
    s.ReadIdentity();
    EXPECT_TRUE(s.Locked());
    EXPECT_FALSE(s.TryUnlock(editor::DefaultAuthorCode()));   // the seed decrypts to no code
    EXPECT_TRUE(s.TryUnlock(""));

    ASSERT_TRUE(s.SaveIdentity("Mistrz Jan", "Lekcja \xBF\xF3\xB3w"));
    const std::string kod1 = fixture::readValue(p, "autor", "kod1", 1).bytes;
    const std::string kod2 = fixture::readValue(p, "autor", "kod2", 1).bytes;
    EXPECT_EQ(kod2, std::string(kod1.rbegin(), kod1.rend()));
    const std::string plain = DecryptIdentity(kod1, IdentityKey());
    ASSERT_EQ(plain.size(), identity::kRandomLetterCount + 10);
    for (std::size_t i = 0; i < identity::kRandomLetterCount; ++i)
        EXPECT_NE(std::string(identity::kRandomAlphabet).find(plain[i]), std::string::npos) << plain;
    EXPECT_EQ(identity::AuthorCodeOf(kod1), "Mistrz Jan");
    EXPECT_EQ(fixture::readValue(p, "autor", "lekcja", 1).bytes, "Lekcja \xBF\xF3\xB3w");
    ASSERT_TRUE(s.SaveIdentity("Mistrz Jan", "x"));
    EXPECT_NE(fixture::readValue(p, "autor", "kod1", 1).bytes, kod1);   // new letters each time

    s.Open(p);
    s.ReadIdentity();
    EXPECT_TRUE(s.Locked());
    for (const char *wrong : {"", "mistrz jan", "MISTRZ JAN", "Mistrz Ja", "Mistrz Jan "}) {
        EXPECT_FALSE(s.TryUnlock(wrong)) << wrong;
        EXPECT_TRUE(s.Locked());
    }
    EXPECT_TRUE(s.TryUnlock("Mistrz Jan"));
    EXPECT_TRUE(s.TryUnlock("zły kod"));   // a later mismatch does not lock again
    EXPECT_FALSE(s.Locked());
    s.Close();
    EXPECT_TRUE(s.Locked());
}

TEST_F(EditorCore, LessonWithoutIdentityRowCannotSaveOne)
{
    fixture::RawLesson l;
    l.identities.clear();
    const std::string p = path("bez.db");
    fixture::writeLesson(p, l);
    s.Open(p);
    s.ReadIdentity();
    EXPECT_FALSE(s.Identity());
    EXPECT_FALSE(s.SaveIdentity("Anna", "x"));
    EXPECT_TRUE(s.TryUnlock(""));   // no stored code: the empty one matches
}

// ---------------------------------------------------------------- bytes of unedited fields

TEST_F(EditorCore, UnchangedFieldsAreWrittenBackAsTheBytesRead)
{
    const fixture::RawRecord odd{.lp = "01\xA0", .werset1 = "a\rb\n\r\nc", .werset2 = "\x81\x98\x7F",
                                 .muzyk1 = "g\xB3os.wav", .muzyk2 = " ", .znak1 = "Nie",
                                 .znak2 = "\t", .picture = std::string("\xFF\xD8 not quite\xFF\xD9", 14)};
    fixture::RawLesson l;
    l.records = {odd, {.lp = "02"}};
    const std::string p = path("bajty.db");
    fixture::writeLesson(p, l);
    const std::string sql = "SELECT lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture FROM mowa WHERE ID=";
    const auto before = fixture::query(p, sql + "1").at(0);
    s.Open(p);
    s.Load(1);

    EXPECT_TRUE(s.Save(FieldEdits{}));
    const auto after = fixture::query(p, sql + "1").at(0);
    for (std::size_t c = 0; c < before.size(); ++c) {
        EXPECT_EQ(after[c].bytes, before[c].bytes) << c;
        EXPECT_EQ(after[c].type, before[c].type) << c;
    }

    // One edited field goes as typed; the others keep their bytes; an add copies them.
    FieldEdits edits;
    edits[int(editor::Field::werset2)] = "nowa";
    s.Add(edits);
    const auto copy = fixture::query(p, sql + std::to_string(s.CurrentID())).at(0);
    for (std::size_t c = 0; c < before.size(); ++c)
        EXPECT_EQ(copy[c].bytes, c == 2 ? std::string("nowa") : before[c].bytes) << c;

    // Nothing loaded: empty texts and the placeholder.
    s.ClearRecord();
    s.Add(FieldEdits{});
    const auto empty = fixture::query(p, sql + std::to_string(s.CurrentID())).at(0);
    for (std::size_t c = 0; c < 7; ++c)
        EXPECT_EQ(empty[c].bytes, "") << c;
    EXPECT_EQ(empty[7].bytes.size(), 632u);
}

// ---------------------------------------------------------------- the current row

// A lesson of three records listed as rows 1..3 (IDs 1..3).
void openListed(LessonSession &s, const std::string &p, int records)
{
    fixture::RawLesson l;
    for (int i = 1; i <= records; ++i)
        l.records.push_back({.lp = std::to_string(i)});
    fixture::writeLesson(p, l);
    s.Open(p);
    lesson::ListRows rows;
    s.ReadList(rows);
}

TEST_F(EditorCore, RowMovesStopAtBothEnds)
{
    using editor::Step;
    struct Case {
        const char *what;
        Step step;
        bool moves;
        int row;   // the current row afterwards
    };
    const Case cases[] = {
        {"previous before any row", Step::Previous, false, 0},
        {"next before any row takes the first", Step::Next, true, 1},
        {"previous on the first", Step::Previous, false, 1},
        {"last", Step::Last, true, 3},
        {"next on the last", Step::Next, false, 3},
        {"previous", Step::Previous, true, 2},
        {"next", Step::Next, true, 3},
        {"first", Step::First, true, 1},
    };
    openListed(s, path("trzy.db"), 3);
    EXPECT_EQ(view.row, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.Go(c.step), c.moves);
        EXPECT_EQ(s.CurrentRow(), c.row);
        if (c.row > 0) {
            EXPECT_EQ(view.row, c.row);
            EXPECT_EQ(s.ChosenID(), s.List().idAt(c.row - 1));
        }
    }
}

TEST_F(EditorCore, WithoutListedRowsNothingMoves)
{
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "empty lesson" : "no lesson");
        if (open)
            openListed(s, path("pusta.db"), 0);
        for (editor::Step step : {editor::Step::First, editor::Step::Previous, editor::Step::Next,
                                  editor::Step::Last}) {
            EXPECT_EQ(s.StepTarget(step), 0);
            EXPECT_FALSE(s.Go(step));
        }
        EXPECT_FALSE(s.HasListedRows());
        EXPECT_FALSE(s.ChooseRow(1));
        EXPECT_EQ(s.CurrentRow(), 0);
        EXPECT_EQ(s.ChosenID(), 0);
    }
}

// The row keeps its number while edits move records around it; a step goes from that
// number as far as the list still reaches, and the last row gone leaves none.
TEST_F(EditorCore, CurrentRowKeepsItsNumberThroughEdits)
{
    openListed(s, path("edycje.db"), 3);
    ASSERT_TRUE(s.ChooseRow(3));
    EXPECT_FALSE(s.ChooseRow(4));
    EXPECT_FALSE(s.ChooseRow(0));
    EXPECT_EQ(s.CurrentRow(), 3);
    EXPECT_EQ(s.ChosenID(), 3);

    s.Load(1);
    s.Delete();
    EXPECT_EQ(s.CurrentRow(), 3);   // beyond the two rows left
    EXPECT_EQ(s.ChosenID(), 1);     // as loaded: a delete chooses nothing
    EXPECT_EQ(s.StepTarget(editor::Step::Next), 0);
    EXPECT_EQ(s.StepTarget(editor::Step::Previous), 2);
    EXPECT_EQ(s.RowOf(3), 2);
    EXPECT_EQ(s.RowOf(1), 0);
    EXPECT_EQ(s.ListedLp(2), "3");

    for (std::int64_t id : {2, 3}) {
        s.Load(id);
        s.Delete();
    }
    EXPECT_EQ(s.CurrentRow(), 0);
    EXPECT_EQ(view.row, 0);
    EXPECT_FALSE(s.HasListedRows());
    EXPECT_FALSE(s.HasRecords());
}

// A record listed twice (two identity rows) is found at its first row.
TEST_F(EditorCore, RecordListedTwiceIsFoundAtItsFirstRow)
{
    fixture::RawLesson l;
    l.records = {{.lp = "1"}, {.lp = "2"}};
    l.identities.push_back(l.identities[0]);
    const std::string p = path("dwie.db");
    fixture::writeLesson(p, l);
    s.Open(p);
    lesson::ListRows rows;
    s.ReadList(rows);
    ASSERT_EQ(s.List().size(), 4);
    ASSERT_FALSE(s.List().exact());
    for (int row = 1; row <= 4; ++row) {
        ASSERT_TRUE(s.ChooseRow(row));
        EXPECT_EQ(s.RowOf(s.ChosenID()), s.List().idAt(0) == s.ChosenID() ? 1 : 3) << row;
    }
}

// The window is told the lock at each opening and when the lesson's code opens it.
TEST_F(EditorCore, ViewIsToldTheLock)
{
    openListed(s, path("zamek.db"), 1);
    s.ReadIdentity();
    EXPECT_EQ(view.locks, std::vector<bool>{true});
    EXPECT_FALSE(s.TryUnlock("zly kod"));
    EXPECT_TRUE(s.TryUnlock(""));
    EXPECT_TRUE(s.TryUnlock(""));   // already open: told once
    EXPECT_EQ(view.locks, (std::vector<bool>{true, false}));
    s.Close();
    EXPECT_EQ(view.locks, (std::vector<bool>{true, false, true}));
}

// ---------------------------------------------------------------- phrase encoding

TEST(EditorPhrase, EncodeDecodeAndTrialDecoding)
{
    const std::string key = DefaultLessonKey();
    const editor::PhraseTexts e = editor::EncodePhrase("Za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9", "", key);
    EXPECT_EQ(e.mark, "Zak");
    EXPECT_EQ(PhraseCipher("D", e.sound, key), "brak");
    EXPECT_TRUE(editor::IsEncodedPhrase(e.phrase, key));
    EXPECT_TRUE(editor::IsEncodedPhrase(PhraseCipher("E", "x", "innyklucz"), key));   // any key
    for (const char *plain : {"", "plain", "Fraza tekstu nr. 1"})
        EXPECT_FALSE(editor::IsEncodedPhrase(plain, key)) << plain;

    const editor::PhraseTexts d = editor::DecodePhrase(e.phrase, e.sound, key);
    EXPECT_EQ(d.phrase, "Za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9");
    EXPECT_EQ(d.sound, "brak");
    EXPECT_EQ(d.mark, "Nie");
    // A sound name chosen after encoding is plain and stays as it is.
    EXPECT_EQ(editor::DecodePhrase(e.phrase, "nowy.wav", key).sound, "nowy.wav");
    EXPECT_THROW(editor::DecodePhrase("plain", "a.wav", key), EConvertError);
    EXPECT_EQ(editor::DecodePhrase(editor::EncodePhrase("two", "b.wav", key).phrase,
                                   editor::EncodePhrase("two", "b.wav", key).sound, key)
                  .sound,
              "b.wav");
}

// ---------------------------------------------------------------- the list after edits

// The list as a window keeps it: rows of (ID, the seven texts), changed only as each
// ListChange says.
struct ShownRow {
    std::int64_t id;
    lesson::RecordFields texts;
    bool operator==(const ShownRow &) const = default;
};
bool operator==(const lesson::RecordFields &a, const lesson::RecordFields &b)
{
    return std::tie(a.lp, a.werset1, a.werset2, a.muzyk1, a.muzyk2, a.znak1, a.znak2) ==
           std::tie(b.lp, b.werset1, b.werset2, b.muzyk1, b.muzyk2, b.znak1, b.znak2);
}

std::vector<ShownRow> fullRead(ISQLiteDatabase &db)
{
    const lesson::ListRows rows = lesson::readList(db);
    std::vector<ShownRow> v;
    for (int r = 0; r < rows.size(); ++r) {
        auto c = [&](lesson::ListColumn col) { return std::string(rows.cell(r, col)); };
        using C = lesson::ListColumn;
        v.push_back({rows.id(r), {c(C::lp), c(C::werset1), c(C::werset2), c(C::muzyk1), c(C::muzyk2),
                                  c(C::znak1), c(C::znak2)}});
    }
    return v;
}

void applyChange(std::vector<ShownRow> &shown, const ListChange &c)
{
    using K = ListChange::Kind;
    ASSERT_NE(c.kind, K::Reload);
    if (c.kind == K::Inserted)
        shown.insert(shown.begin() + c.to, {c.id, c.texts});
    else if (c.kind == K::Moved) {
        ASSERT_EQ(shown.at(std::size_t(c.from)).id, c.id);
        shown.erase(shown.begin() + c.from);
        shown.insert(shown.begin() + c.to, {c.id, c.texts});
    } else if (c.kind == K::Removed) {
        ASSERT_EQ(shown.at(std::size_t(c.from)).id, c.id);
        shown.erase(shown.begin() + c.from);
    }
}

TEST_F(EditorCore, ListFollowsRandomEditsAsAFullReadShowsIt)
{
    // Few lp values, so that many are equal; NULL and empty lp among them.
    const std::vector<std::optional<std::string>> lps{std::nullopt, "", "001", "002", "01", "1",
                                                      "\xA0", "zz", "\xFF", "002 "};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        fixture::RawLesson l;
        for (int i = 0; i < 12; ++i)
            l.records.push_back({.lp = lps[pick(lps.size())], .werset1 = "w" + std::to_string(i)});
        const std::string p = path(("lista" + std::to_string(seed) + ".db").c_str());
        fixture::writeLesson(p, l);
        s.Open(p);
        lesson::ListRows rows;
        ASSERT_EQ(s.ReadList(rows), editor::ListState::Listed);
        std::vector<ShownRow> shown = fullRead(s.Database());

        for (int step = 0; step < 120; ++step) {
            const int kind = int(pick(3));
            FieldEdits e;
            e[int(editor::Field::lp)] = lps[1 + pick(lps.size() - 1)];   // typed text is never NULL
            e[int(editor::Field::werset1)] = "krok " + std::to_string(step);
            if (kind == 0 || shown.empty()) {
                s.Add(e);
                applyChange(shown, told());
            } else {
                // The first, the last or any row.
                const std::size_t at = step % 3 == 0 ? 0 : step % 3 == 1 ? shown.size() - 1 : pick(shown.size());
                s.Load(shown[at].id);
                if (kind == 1)
                    s.Save(e);
                else
                    s.Delete();
                applyChange(shown, told());
            }
            ASSERT_EQ(shown, fullRead(s.Database())) << "step " << step;
            ASSERT_EQ(s.List().size(), int(shown.size()));
            for (std::size_t i = 0; i < shown.size(); ++i)
                ASSERT_EQ(s.List().positionOf(shown[i].id), int(i));
        }
    }
}

// A record deleted by another program: the save writes nothing and the list drops it.
TEST_F(EditorCore, SaveOfARecordDeletedElsewhereDropsItsRow)
{
    fixture::RawLesson l;
    for (const char *lp : {"1", "2", "3"})
        l.records.push_back({.lp = lp});
    const std::string p = path("obcy.db");
    fixture::writeLesson(p, l);
    s.Open(p);
    lesson::ListRows rows;
    s.ReadList(rows);
    s.Load(2);
    fixture::rawExec(p, "DELETE FROM mowa WHERE ID=2");
    EXPECT_FALSE(s.Save(FieldEdits{}));
    EXPECT_EQ(told().kind, ListChange::Kind::Removed);
    EXPECT_EQ(told().from, 1);
    EXPECT_EQ(s.List().size(), 2);
}

// Two identity rows list every record twice: the list cannot follow edits and is read again.
TEST_F(EditorCore, ListOfTwoIdentitiesIsReadAgain)
{
    fixture::RawLesson l;
    l.records.push_back({.lp = "1"});
    l.identities.push_back(l.identities[0]);
    const std::string p = path("dwie.db");
    fixture::writeLesson(p, l);
    s.Open(p);
    lesson::ListRows rows;
    s.ReadList(rows);
    EXPECT_EQ(rows.size(), 2);
    s.Add(FieldEdits{});
    EXPECT_EQ(told().kind, ListChange::Kind::Reload);
}


// ---------------------------------------------------------------- the next record

// The editor's own names for recordings: another lp or phrase is another record's;
// a name of any other form says nothing.
TEST(EditorSounds, ANameOfTheEditorsFormForAnotherLpIsAnotherRecords)
{
    struct Case {
        const char *name;
        const char *lp;
        int phrase;
        bool another;
    };
    const Case cases[] = {
        {"lekcja_002_1.mp3", "002", 1, false},
        {"lekcja_002_1.wav", "002", 1, false},
        {"lekcja_002_1_3.mp3", "002", 1, false},    // a second file for the same phrase
        {" lekcja_002_2.MP3 ", " 002 ", 2, false},  // spaces and the extension's case aside
        {"lekcja_001_1.mp3", "002", 1, true},       // the record before, after an add
        {"lekcja_001_1_2.mp3", "002", 1, true},
        {"lekcja_002_2.mp3", "002", 1, true},       // the other phrase
        {"lekcja_a_b_1.mp3", "a b", 1, false},      // the naming's own character rule
        {"lekcja_a_b_1.mp3", "a", 1, true},
        {"lekcja__1.mp3", "", 1, false},
        {"lekcja__1.mp3", "007", 1, true},
        {"inna_001_1.mp3", "002", 1, false},        // another lesson's name: not the editor's here
        {"kot.mp3", "002", 1, false},
        {"lekcja_001_1.ogg", "002", 1, false},
        {"", "002", 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(editor::NamedForAnotherRecord(QStringLiteral("/x/lekcja.db"), QString::fromUtf8(c.lp), c.phrase,
                                                QString::fromUtf8(c.name)),
                  c.another)
            << c.name << " for lp " << c.lp << " phrase " << c.phrase;
}

// A sound made (or loaded) for a phrase is the phrase's while the phrase reads the same;
// a name typed by hand is the teacher's choice.
TEST(EditorSounds, ASoundMadeForOtherWordsDoesNotBelong)
{
    struct Case {
        const char *what;
        const char *sound;   // in the field now
        const char *text;    // the phrase now
        bool belongs;
    };
    // Noted: "lekcja_002_1.mp3" made for "Kot pije mleko".
    const Case cases[] = {
        {"the same words", "lekcja_002_1.mp3", "Kot pije mleko", true},
        {"the same words, other spacing", "lekcja_002_1.mp3", "  Kot  pije\nmleko ", true},
        {"other words", "lekcja_002_1.mp3", "Pies je kość", false},
        {"no sound", "", "Kot pije mleko", false},
        {"a name typed by hand", "moj.mp3", "Pies je kość", true},
        {"another lp's name typed by hand", "lekcja_001_1.mp3", "Kot pije mleko", false},
    };
    editor::SoundOrigins origins;
    origins.Note(1, QStringLiteral("lekcja_002_1.mp3"), QStringLiteral("Kot pije mleko"));
    for (const Case &c : cases)
        EXPECT_EQ(editor::SoundBelongs(origins, QStringLiteral("/x/lekcja.db"), QStringLiteral("002"), 1,
                                       QString::fromUtf8(c.sound), QString::fromUtf8(c.text)),
                  c.belongs)
            << c.what;
    // Phrase 2 has nothing noted; forgetting drops phrase 1's note.
    EXPECT_TRUE(editor::SoundBelongs(origins, QStringLiteral("/x/lekcja.db"), QStringLiteral("002"), 2,
                                     QStringLiteral("lekcja_002_1.mp3"), QStringLiteral("x")) == false);
    origins.Forget();
    EXPECT_TRUE(editor::SoundBelongs(origins, QStringLiteral("/x/lekcja.db"), QStringLiteral("002"), 1,
                                     QStringLiteral("lekcja_002_1.mp3"), QStringLiteral("Pies je kość")));
}

// An add tells what it would take over from the record the fields came from: its
// picture (no picture is none) and its sound files, in either field.
TEST_F(EditorCore, AnAddSaysWhatItTakesOverFromTheRecordBefore)
{
    const std::string jpeg = platform::PlaceholderJpeg().toStdString() + "inny";
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "Kot", .muzyk1 = "a.mp3", .muzyk2 = "b.mp3", .picture = jpeg},
                 {.lp = "002", .werset1 = "Pies", .muzyk1 = "brak", .muzyk2 = " "}};
    const std::string p = path("powtorki.db");
    fixture::writeLesson(p, l);
    s.Open(p);
    struct Case {
        const char *what;
        std::int64_t loaded;
        const char *sound1, *sound2;   // nullptr: as loaded
        bool newPicture;
        bool picture, first, second;
    };
    const Case cases[] = {
        {"all as loaded", 1, nullptr, nullptr, false, true, true, true},
        {"new sounds", 1, "c.mp3", "d.mp3", false, true, false, false},
        {"a new picture", 1, "c.mp3", "d.mp3", true, false, false, false},
        {"the sounds swapped", 1, "b.mp3", "a.mp3", true, false, true, true},
        {"no picture, no sound", 2, nullptr, nullptr, false, false, false, false},
        {"the loaded record's sound typed", 2, "brak", " ", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s.Load(c.loaded);
        FieldEdits e;
        if (c.sound1)
            e[int(editor::Field::muzyk1)] = c.sound1;
        if (c.sound2)
            e[int(editor::Field::muzyk2)] = c.sound2;
        if (c.newPicture)
            s.SetPicture(jpeg + "nowy");
        const LessonSession::Repeats r = s.RepeatsOfPrevious(e);
        EXPECT_EQ(r.picture, c.picture);
        EXPECT_EQ(r.sound[0], c.first);
        EXPECT_EQ(r.sound[1], c.second);
        EXPECT_EQ(r.any(), c.picture || c.first || c.second);
        if (r.any())
            EXPECT_EQ(r.lp, "001");
    }
    // After an add the record added is the one before the next.
    s.Load(1);
    FieldEdits e;
    e[int(editor::Field::muzyk1)] = "nowy.mp3";
    s.Add(e);
    FieldEdits next;
    next[int(editor::Field::werset1)] = "Ryba";
    const LessonSession::Repeats r = s.RepeatsOfPrevious(next);
    EXPECT_TRUE(r.sound[0]);
    EXPECT_TRUE(r.picture);
    // Nothing loaded: nothing to take over.
    s.ClearRecord();
    EXPECT_FALSE(s.RepeatsOfPrevious(e).any());
}

// The fields hold edits when they differ from the record they came from, written or
// loaded; a record not written yet starts from what the fields hold.
TEST_F(EditorCore, FieldsChangedAgainstTheRecordTheyCameFrom)
{
    openListed(s, path("zmiany.db"), 2);
    FieldEdits none;
    FieldEdits typed;
    typed[int(editor::Field::werset1)] = "nowa";
    FieldEdits empty;
    empty[int(editor::Field::werset1)] = "";
    EXPECT_FALSE(s.FieldsChanged(none));
    EXPECT_FALSE(s.FieldsChanged(empty));   // nothing loaded: empty fields are no edit
    EXPECT_TRUE(s.FieldsChanged(typed));
    s.Load(1);
    EXPECT_FALSE(s.FieldsChanged(none));
    EXPECT_TRUE(s.FieldsChanged(typed));
    s.SetPicture("inny obraz");
    EXPECT_TRUE(s.FieldsChanged(none));
    s.Add(typed);   // written: what the fields hold now is the record
    EXPECT_FALSE(s.FieldsChanged(typed));
    EXPECT_EQ(s.CurrentID(), 3);
    FieldEdits other = typed;
    other[int(editor::Field::lp)] = "9";
    EXPECT_TRUE(s.FieldsChanged(other));
    EXPECT_TRUE(s.Save(other));
    EXPECT_FALSE(s.FieldsChanged(other));
    s.ChooseRow(1);
    s.StartNewRecord(other);
    EXPECT_EQ(s.CurrentID(), 0);
    EXPECT_EQ(s.CurrentRow(), 0);
    EXPECT_EQ(view.row, 0);
    EXPECT_FALSE(s.FieldsChanged(other));
    FieldEdits retyped;
    retyped[int(editor::Field::werset1)] = "inna";
    EXPECT_TRUE(s.FieldsChanged(retyped));
}

// A new lesson's seed record gives way to the first record added, only while it is the
// lesson's only record and unchanged.
TEST_F(EditorCore, TheSeedGoesWithTheFirstRecordAddedOnlyWhileAloneAndUnchanged)
{
    struct Case {
        const char *what;
        const char *sql;   // run on the new lesson before the add
        bool dropped;
    };
    const Case cases[] = {
        {"unchanged and alone", "", true},
        {"its phrase changed", "UPDATE mowa SET werset1='Kot' WHERE ID=1", false},
        {"its lp changed", "UPDATE mowa SET lp='001' WHERE ID=1", false},
        {"a sound given", "UPDATE mowa SET muzyk1='a.mp3' WHERE ID=1", false},
        {"not alone", "INSERT INTO mowa (lp, werset1) VALUES ('002', 'Pies')", false},
        {"nothing left of it", "DELETE FROM mowa", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = path(("nasiono" + std::to_string(n++) + ".db").c_str());
        LessonSession::CreateLesson(p);
        if (*c.sql)
            fixture::rawExec(p, c.sql);
        s.Open(p);
        lesson::ListRows rows;
        if (s.ReadList(rows) == editor::ListState::Empty)
            s.ReadIdentity();   // as the window reads a lesson without records
        EXPECT_EQ(s.HoldsOnlySeed(), c.dropped);
        const std::int64_t before = fixture::countRows(p, "mowa");
        FieldEdits e;
        e[int(editor::Field::lp)] = "001";
        e[int(editor::Field::werset1)] = "Ryba";
        EXPECT_EQ(s.Add(e), c.dropped);
        EXPECT_EQ(fixture::countRows(p, "mowa"), c.dropped ? 1 : before + 1);
        EXPECT_EQ(fixture::readValue(p, "mowa", "werset1", s.CurrentID()).bytes, "Ryba");
        EXPECT_EQ(s.List().size(), int(fixture::countRows(p, "mowa")));
        EXPECT_GT(s.RowOf(s.CurrentID()), 0);
        EXPECT_FALSE(s.HoldsOnlySeed());
        s.Close();
    }
}

} // namespace

// The preview's order and timing without a window: a manual clock and a recording
// player. Each run is written down as "<ms after the start> <what the window was told>".
#include "RecordPreview.h"

#include "FakeMediaPlayer.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "TextCodec.h"
#include "Timer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using editor::PreviewRecord;
using editor::RecordPreview;

namespace {

// Stands in for the preview window: every call it receives becomes one line of `events`, so a
// whole run can be compared with a case's expected list.
class RecordingView : public editor::IPreviewView {
public:
    QStringList events;
    // Clock reading when a run begins; start() sets it just before calling Start, so each line's
    // number counts from that run even after earlier cases have moved the shared clock.
    std::int64_t start = 0;

    void PreviewStarted(const QString &lp) override { add(QStringLiteral("start %1").arg(lp)); }
    void PictureShown(const std::string &jpeg) override
    {
        // A picture is logged by its byte count, so the record's "JPEG" text shows as "picture 4"
        // and an empty picture as "picture none".
        add(jpeg.empty() ? QStringLiteral("picture none") : QStringLiteral("picture %1").arg(jpeg.size()));
    }
    void PhraseShown(int phrase, const QString &text) override { add(QStringLiteral("show%1 %2").arg(phrase).arg(text)); }
    void PhraseHidden(int phrase) override { add(QStringLiteral("hide%1").arg(phrase)); }
    void SoundMissing(int phrase, const QString &name) override
    {
        add(QStringLiteral("missing%1 %2").arg(phrase).arg(name));
    }
    void SoundFailed(int phrase, const QString &) override { add(QStringLiteral("failed%1").arg(phrase)); }
    void PreviewEnded() override { add(QStringLiteral("end")); }

private:
    void add(const QString &what)
    {
        // Stamps the message with the manual clock's time minus `start`, giving lines such as
        // "3200 hide1".
        events << QStringLiteral("%1 %2").arg(platform::clock().nowMs() - start).arg(what);
    }
};

// The lesson key handed to Start and PreviewText, read as Latin-1 from DefaultLessonKey.
QString key() { return QString::fromLatin1(DefaultLessonKey()); }

// The phrase and its sound name as the editor's "Koduj" leaves them in the fields.
PhraseTexts encoded(const char *phrase, const char *sound)
{
    // The phrase goes through toAnsiStd before encoding, so a case holds the same encoded bytes
    // the fields would.
    return EncodePhrase(platform::toAnsiStd(QString::fromUtf8(phrase)), sound, DefaultLessonKey());
}

// One preview run: the record to play, the sound files to create, which of them fail, and what the
// view and the player should see.
struct Case {
    const char *name;
    // Fields in the order the cases use: lp, phrase 1, phrase 2, sound 1, sound 2, picture.
    PreviewRecord record;
    std::map<QString, long long> sounds;   // files beside the lesson and their lengths
    std::set<QString> failing;             // of those, the ones that do not play
    // The expected times follow one pattern: sounds of 3000 and 2500 ms hide their phrase 200 ms
    // after they end (3200, 2700), sounds of 300, 1000 and 1500 ms all give 2200, and a phrase
    // with no sound, a missing one or a failing one gets 2100.
    QStringList events;
    QStringList played;                    // file names, in order
};

std::vector<Case> cases()
{
    // Phrase 2 is encoded with an empty sound name, which the case expects to play nothing.
    const PhraseTexts kot = encoded("Żółw", "zolw.wav");
    const PhraseTexts pies = encoded("Pies", "");
    // " 002 " is expected as "002"; an empty sound 1 and an unplaced "brak" play nothing;
    // "Dzwieki\\KOT.WAV" is found as dzwieki/kot.wav, so backslashes and letter case do not stop
    // the lookup.
    return {
        {"both sounds present",
         {"001", "Kot", "Cat", "kot.wav", "cat.wav", "JPEG"},
         {{"kot.wav", 3000}, {"cat.wav", 1500}},
         {},
         {"0 start 001", "0 picture 4", "0 show1 Kot", "3200 hide1", "3200 show2 Cat", "5400 hide2", "5400 end"},
         {"kot.wav", "cat.wav"}},
        {"phrase 1's sound missing",
         {" 002 ", "Kot", "Cat", "nie_ma.wav", "cat.wav", ""},
         {{"cat.wav", 2500}},
         {},
         {"0 start 002", "0 picture none", "0 show1 Kot", "0 missing1 nie_ma.wav", "2100 hide1", "2100 show2 Cat",
          "4800 hide2", "4800 end"},
         {"cat.wav"}},
        {"no sounds at all",
         {"003", "Kot", "Cat", "", "brak", ""},
         {},
         {},
         {"0 start 003", "0 picture none", "0 show1 Kot", "2100 hide1", "2100 show2 Cat", "4200 hide2", "4200 end"},
         {}},
        {"encoded phrases shown decoded, their sounds found",
         {"004", platform::fromAnsi(kot.phrase), platform::fromAnsi(pies.phrase), platform::fromAnsi(kot.sound),
          platform::fromAnsi(pies.sound), ""},
         {{"zolw.wav", 1000}},
         {},
         {"0 start 004", "0 picture none", "0 show1 Żółw", "2200 hide1", "2200 show2 Pies", "4300 hide2",
          "4300 end"},
         {"zolw.wav"}},
        {"a short sound still leaves the phrase time to be read",
         {"005", "Kot", "Cat", "kot.wav", "", ""},
         {{"kot.wav", 300}},
         {},
         {"0 start 005", "0 picture none", "0 show1 Kot", "2200 hide1", "2200 show2 Cat", "4300 hide2", "4300 end"},
         {"kot.wav"}},
        {"a name as Windows wrote it is found beside the lesson",
         {"006", "Kot", "Cat", "Dzwieki\\KOT.WAV", "", ""},
         {{"dzwieki/kot.wav", 2500}},
         {},
         {"0 start 006", "0 picture none", "0 show1 Kot", "2700 hide1", "2700 show2 Cat", "4800 hide2", "4800 end"},
         {"kot.wav"}},
        {"a sound that does not play is said and skipped",
         {"007", "Kot", "Cat", "kot.wav", "cat.wav", ""},
         {{"kot.wav", 3000}, {"cat.wav", 1000}},
         {"kot.wav"},
         {"0 start 007", "0 picture none", "0 show1 Kot", "0 failed1", "2100 hide1", "2100 show2 Cat", "4300 hide2",
          "4300 end"},
         {"cat.wav"}},
    };
}

class RecordPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        media = FakeMedia::install();
        clock = &platform::useManualClock();
        // The preview is created only after the fake media and the manual clock are installed, so
        // its timer and its player use them.
        core = std::make_unique<RecordPreview>(view);
    }
    void TearDown() override
    {
        // Destroyed before the fake media is uninstalled, the reverse of the order in SetUp.
        core.reset();
        FakeMedia::uninstall();
    }
    // Creates an empty file under the temporary folder, making subfolders such as "dzwieki" as
    // needed, and tells the fake player how long that path plays.
    QString place(const QString &name, long long lengthMs)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        media->lengths[path] = lengthMs;
        return path;
    }
    void start(const PreviewRecord &r)
    {
        view.start = clock->nowMs();
        core->Start(r, dir.path(), key());
    }
    // Runs the clock until nothing more is due (a whole preview is well under a minute).
    void runOut()
    {
        // Each pass jumps the clock to the next due tick; the 10-pass cap ends the loop even if
        // the timer never switches off, while a run here needs only a few ticks.
        for (int i = 0; i < 10 && core->Timer().Enabled(); ++i)
            clock->advance(clock->nextDueIn());
    }
    QStringList played() const
    {
        QStringList names;
        // Log entries look like "play:<path>"; mid(5) drops the five-character prefix and fileName
        // keeps the bare name the cases list.
        for (const QString &e : media->entries(QStringLiteral("play:")))
            names << QFileInfo(e.mid(5)).fileName();
        return names;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeMedia> media;
    platform::ManualClock *clock = nullptr;
    RecordingView view;
    std::unique_ptr<RecordPreview> core;
};

TEST_F(RecordPreviewTest, PlaysTheFieldsAsTheViewerWould)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // The player log, the failing set and the view lines are reset per case; the temporary
        // folder and the clock are shared by all cases.
        media->log.clear();
        media->failing.clear();
        view.events.clear();
        for (const auto &[name, length] : c.sounds) {
            const QString path = place(name, length);
            // A failing file is registered by its full path, the form the fake player receives.
            if (c.failing.count(name))
                media->failing.insert(path);
        }
        start(c.record);
        // Start shows phrase 1 at once, before any time passes.
        EXPECT_EQ(core->CurrentStep(), RecordPreview::Step::Phrase1);
        runOut();
        EXPECT_EQ(view.events, c.events);
        EXPECT_EQ(played(), c.played);
        EXPECT_EQ(core->CurrentStep(), RecordPreview::Step::Ended);
        // No sound may still be playing once the run has ended.
        EXPECT_TRUE(media->playing.isEmpty()) << media->playing.toStdString();
        // Each case's files are removed so the next case finds only its own, e.g. "no sounds at
        // all" must not find the first case's kot.wav.
        for (const auto &[name, length] : c.sounds)
            QFile::remove(dir.filePath(name));
    }
}

// F5 while a sound plays: the old sound stops before the new run's, and the old run's
// times no longer count.
TEST_F(RecordPreviewTest, RestartWhilePlayingStopsTheOldSound)
{
    const QString kot = place(QStringLiteral("kot.wav"), 3000);
    const QString pies = place(QStringLiteral("pies.wav"), 2500);
    start({"001", "Kot", "Cat", "kot.wav", "", ""});
    // At 1000 ms kot.wav, 3000 ms long, is still playing.
    clock->advance(1000);
    ASSERT_EQ(media->playing, kot);
    media->log.clear();
    view.events.clear();
    start({"001", "Pies", "Dog", "pies.wav", "", ""});
    // "close" must be the first entry after the restart, ahead of the new play.
    EXPECT_EQ(media->log.indexOf(QStringLiteral("close")), 0) << media->log.join(u' ').toStdString();
    EXPECT_EQ(media->entries(QStringLiteral("play:")), QStringList{QStringLiteral("play:") + pies});
    EXPECT_EQ(media->playing, pies);
    // 1000 ms before the restart plus 2200 after it is 3200 ms from the first start, when the old
    // run would have hidden phrase 1; the new run must log nothing here.
    clock->advance(2200);   // the old phrase 1 would have ended here
    EXPECT_EQ(view.events, (QStringList{"0 start 001", "0 picture none", "0 show1 Pies"}));
    runOut();
    // pies.wav is 2500 ms, so phrase 1 ends at 2700; phrase 2 has no sound and takes 2100 more,
    // ending at 4800.
    EXPECT_EQ(view.events, (QStringList{"0 start 001", "0 picture none", "0 show1 Pies", "2700 hide1",
                                        "2700 show2 Dog", "4800 hide2", "4800 end"}));
}

// Escape or the window's close: the sound stops and nothing more is shown.
TEST_F(RecordPreviewTest, CloseStopsTheSoundAndTheRun)
{
    place(QStringLiteral("kot.wav"), 3000);
    place(QStringLiteral("cat.wav"), 3000);
    // At 500 ms kot.wav plays in phrase 1; at 4000 ms phrase 1 has ended at 3200 and cat.wav plays
    // in phrase 2.
    for (int closeAtMs : {500, 4000}) {
        SCOPED_TRACE(closeAtMs);
        view.events.clear();
        start({"001", "Kot", "Cat", "kot.wav", "cat.wav", ""});
        clock->advance(closeAtMs);
        ASSERT_FALSE(media->playing.isEmpty());
        // Lines logged so far; after Stop, a further minute on the clock must add none.
        const qsizetype told = view.events.size();
        core->Stop();
        EXPECT_TRUE(media->playing.isEmpty());
        EXPECT_FALSE(core->Timer().Enabled());
        // Stop leaves the preview Idle, not Ended.
        EXPECT_EQ(core->CurrentStep(), RecordPreview::Step::Idle);
        clock->advance(60000);
        EXPECT_EQ(view.events.size(), told);
    }
}

// The viewer's rule for encoded text: decoded with the lesson's key, else as typed.
TEST(PreviewText, DecodesOnlyWhatTheKeyDecodes)
{
    const PhraseTexts e = encoded("Ćma", "cma.wav");
    EXPECT_EQ(editor::PreviewText(platform::fromAnsi(e.phrase), key()), QStringLiteral("Ćma"));
    EXPECT_EQ(editor::PreviewText(platform::fromAnsi(e.sound), key()), QStringLiteral("cma.wav"));
    // Text not in the encoded form comes back as typed, Polish letters and emoji included.
    EXPECT_EQ(editor::PreviewText(QStringLiteral("Ćma"), key()), QStringLiteral("Ćma"));
    EXPECT_EQ(editor::PreviewText(QStringLiteral("🐛 gąsienica"), key()), QStringLiteral("🐛 gąsienica"));
}

} // namespace

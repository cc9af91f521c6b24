/*
 * Plays a record's preview: phrase 1 shows with its sound, a timer hides it and shows phrase 2,
 * and the next firing ends the preview. FStep records which phrase is up, so each firing knows
 * what comes next. The view is told of each step. Start() stops any running preview first, and
 * Stop() ends the timer and sound at any point.
 */
#include "RecordPreview.h"

#include "PhraseView.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <algorithm>

namespace editor {

QString PreviewText(const QString &stored, const QString &key)
{
    // Text with no lesson bytes cannot be encoded text: it shows as typed.
    try {
        return platform::fromAnsi(ShownPhrase(platform::toAnsiStd(stored), platform::toAnsiStd(key)));
    } catch (...) {
        // Any failure while converting or decoding gives the stored text unchanged.
        return stored;
    }
}

RecordPreview::RecordPreview(IPreviewView &view) : FView(view)
{
    // The timer stays off until a phrase is shown.
    FTimer.setEnabled(false);
    FTimer.OnTimer = [this] { TimerFired(); };
}

RecordPreview::~RecordPreview()
{
    Stop();
}

void RecordPreview::Stop()
{
    FTimer.setEnabled(false);
    if (FPlayer)
        FPlayer->close();
    FStep = Step::Idle;
}

void RecordPreview::Start(const PreviewRecord &record, const QString &lessonDir, const QString &key)
{
    // Stopping first ends the timer and sound of a preview still running.
    Stop();
    const QString texts[2] = {record.phrase1, record.phrase2};
    const QString sounds[2] = {record.sound1, record.sound2};
    for (int i = 0; i < 2; ++i) {
        FText[i] = PreviewText(texts[i], key);
        FSoundName[i] = PreviewText(sounds[i], key).trimmed();
        // "brak" stands for "no recording": there is nothing to look for.
        const bool none = FSoundName[i].isEmpty() || FSoundName[i] == QLatin1String(kNoSound);
        if (none)
            FSoundName[i].clear();
        FSound[i] = none ? QString() : platform::resolveSoundFile(lessonDir, FSoundName[i]);
    }
    FView.PreviewStarted(record.lp.trimmed());
    FView.PictureShown(record.picture);
    ShowPhrase(1);
}

long long RecordPreview::PlaySound(int phrase)
{
    const QString &path = FSound[index(phrase)];
    if (path.isEmpty()) {
        if (!FSoundName[index(phrase)].isEmpty())
            FView.SoundMissing(phrase, FSoundName[index(phrase)]);
        // Returning -1 means no sound played; ShowPhrase then uses the silent timing.
        return -1;
    }
    if (!FPlayer)
        FPlayer = platform::createMediaPlayer();
    try {
        FPlayer->setFileName(path);
        FPlayer->open();
        const long long length = FPlayer->lengthMs();
        FPlayer->play();
        // A negative length counts as 0.
        return std::max(0LL, length);
    } catch (const platform::MediaError &e) {
        FPlayer->close();
        FView.SoundFailed(phrase, QString::fromUtf8(e.what()));
        return -1;
    }
}

void RecordPreview::ShowPhrase(int phrase)
{
    FStep = phrase == 1 ? Step::Phrase1 : Step::Phrase2;
    FView.PhraseShown(phrase, FText[index(phrase)]);
    const long long length = PlaySound(phrase);
    // With a sound, the phrase stays up for its length (at least the shortest time) plus the
    // after-sound time. For example, a 2000 ms sound gives max(2000, kShortestPhraseMs) +
    // kAfterSoundMs.
    const long long shown = length < 0 ? preview::kShortestPhraseMs + preview::kAfterSilenceMs
                                       : std::max<long long>(length, preview::kShortestPhraseMs)
                                             + preview::kAfterSoundMs;
    // Capping at one day (86,400,000 ms) keeps the value within int.
    FTimer.setInterval(int(std::min<long long>(shown, 24LL * 3600 * 1000)));
    FTimer.setEnabled(true);
}

// The phrase's time is up: its sound has ended (it lasted its length).
void RecordPreview::TimerFired()
{
    // Turning the timer off makes it fire once per phrase; ShowPhrase turns it on again.
    FTimer.setEnabled(false);
    if (FPlayer)
        FPlayer->close();
    if (FStep == Step::Phrase1) {
        FView.PhraseHidden(1);
        ShowPhrase(2);
        return;
    }
    // In the Idle or Ended state a firing does nothing.
    if (FStep == Step::Phrase2) {
        FView.PhraseHidden(2);
        FStep = Step::Ended;
        FView.PreviewEnded();
    }
}

} // namespace editor

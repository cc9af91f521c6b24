// Czeladnik's quick commands for the sounds of a record: speak a phrase, record it from
// the microphone, play its file, speak every phrase still without a sound.
#include "EdycjaConveniences.h"

#include "Dialogs.h"
#include "DiskRoom.h"
#include "FileCopy.h"
#include "Guarded.h"
#include "SoundName.h"
#include "Speech.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

namespace {

// A failure of a sound command, already in Polish.
struct SoundError : std::runtime_error {
    // The Polish text is stored as UTF-8 by toStdString, and every catch decodes it with fromUtf8.
    explicit SoundError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

} // namespace

QLineEdit *TFEdycja::Conveniences::SoundField(int phrase) const
{
    // Phrase 1 selects edMuzyk1 and any other number edmuzyk2, as in the other field pickers here.
    return phrase == 1 ? w.edMuzyk1 : w.edmuzyk2;
}

QLineEdit *TFEdycja::Conveniences::VoiceField(int phrase) const
{
    return phrase == 1 ? edGlos1 : edGlos2;
}

void TFEdycja::Conveniences::VoiceEdited(int phrase)
{
    // Voices are stored per lesson file and phrase, so nothing is stored without an open lesson.
    if (!w.FSession.IsOpen())
        return;
    const QString voice = VoiceField(phrase)->text().trimmed();
    // A blank field or the voice already stored writes nothing. SpeakPhrase can therefore call
    // this after every recording without repeating the message.
    if (voice.isEmpty() || voice == prefs.Voice(w.FLastFileName, phrase))
        return;
    try {
        prefs.SetVoice(w.FLastFileName, phrase, voice);
        Say(QStringLiteral("Głos frazy %1 tej lekcji: %2.").arg(phrase).arg(voice));
    } catch (const std::exception &e) {
        platform::showWarning(&w, QString::fromUtf8(e.what()));
    }
}

// "<lesson>_<lp>_<phrase>" and the extension. The field's own file (reuseOwn: it
// belongs to these words) may be made again; any other file of that name stays and
// the new one gets a number.
QString TFEdycja::Conveniences::SoundName(int phrase, const QString &extension, bool reuseOwn) const
{
    const QString own = reuseOwn ? SoundField(phrase)->text().trimmed() : QString();
    const QDir folder(LessonFolder());
    return media::soundFileName(w.FLastFileName, w.edLp->text().trimmed(), phrase, extension,
                                [&](const QString &name) {
                                    // A name counts as taken only if it exists in the lesson
                                    // folder and is not the field's own file.
                                    return name != own && QFileInfo::exists(folder.filePath(name));
                                });
}

QString TFEdycja::Conveniences::PhraseText(int phrase) const
{
    return (phrase == 1 ? w.memo1 : w.Memo2)->toPlainText();
}

// Pairs each sound name with the words it was made for. SoundBelongs can later tell whether the
// field's file still matches the phrase.
void TFEdycja::Conveniences::NoteSounds()
{
    for (int phrase : {1, 2})
        origins.Note(phrase, SoundField(phrase)->text(), PhraseText(phrase));
}

bool TFEdycja::Conveniences::SoundBelongs(int phrase) const
{
    return editor::SoundBelongs(origins, w.FLastFileName, w.edLp->text(), phrase, SoundField(phrase)->text(),
                                PhraseText(phrase));
}

QString TFEdycja::Conveniences::WavNote(const QString &extension)
{
    // Said once per object, and only for the ".wav" extension. The leading space lets callers
    // append it to a sentence.
    if (wavSaid || extension != QStringLiteral(".wav"))
        return QString();
    wavSaid = true;
    return QStringLiteral(" Bez programu lame nagrania są zapisywane jako WAV, ok. 15 razy większe niż MP3 – "
                          "zainstaluj pakiet lame.");
}

QString TFEdycja::Conveniences::WriteFailure(const QString &what, const QString &detail,
                                             const QString &otherwise) const
{
    // A full disk in the lesson folder or the temporary folder takes precedence over the caller's
    // own explanation.
    if (platform::DiskFull({LessonFolder(), QDir::tempPath()}))
        return platform::DiskFullText(what, detail);
    return otherwise;
}

// The checks run in order and the first that fails writes its reason into `*why`. That pointer
// must not be null. An enabled „Rozkoduj” button is taken to mean the phrase is still encoded.
bool TFEdycja::Conveniences::FitsSpeech(int phrase, QString *why) const
{
    QPlainTextEdit *memo = phrase == 1 ? w.memo1 : w.Memo2;
    QPushButton *rozkoduj = phrase == 1 ? w.bitRozkoduj1 : w.bitRozkoduj2;
    if (!w.FSession.IsOpen())
        *why = QStringLiteral("Najpierw otwórz lekcję – nagrania zapisują się obok niej.");
    else if (w.Locked())
        *why = QStringLiteral("Edycja jest zablokowana – wpisz kod autora lekcji.");
    else if (!QFileInfo(LessonFolder()).isWritable())
        *why = QStringLiteral("W folderze lekcji „%1” nie można zapisywać – nagrań nie ma gdzie położyć. "
                              "Zapisz lekcję w swoim folderze.")
                   .arg(QDir::toNativeSeparators(LessonFolder()));
    else if (memo->toPlainText().trimmed().isEmpty())
        *why = QStringLiteral("Fraza %1 jest pusta – nie ma czego powiedzieć.").arg(phrase);
    else if (rozkoduj->isEnabled())
        *why = QStringLiteral("Fraza %1 jest zakodowana – rozkoduj ją („Rozkoduj”), zanim ją powiesz.").arg(phrase);
    else
        return true;
    return false;
}

// Speaks the phrase into a file beside the lesson and puts its name into the sound field.
QString TFEdycja::Conveniences::SpeakPhrase(int phrase)
{
    QString why;
    if (!FitsSpeech(phrase, &why))
        throw SoundError(why);
    const media::Speaker speaker;
    if (!speaker.available())
        throw SoundError(QStringLiteral("Nie znaleziono programu espeak-ng – zainstaluj pakiet espeak-ng, aby "
                                        "program mógł mówić frazy."));
    // The voice field wins, and a blank field falls back to the voice stored for this lesson and
    // phrase.
    QString voice = VoiceField(phrase)->text().trimmed();
    if (voice.isEmpty())
        voice = prefs.Voice(w.FLastFileName, phrase);
    // simplified() joins the lines and collapses runs of spaces, so the speaker gets one line of
    // words.
    const QString text = PhraseText(phrase).simplified();
    // A recording made for other words stays as it is: this one gets a name of its own.
    const QString name = SoundName(phrase, speaker.extension(), SoundBelongs(phrase));
    const QString target = QDir(LessonFolder()).filePath(name);
    const QString what = QStringLiteral("nagranie frazy %1 nie zostało zapisane").arg(phrase);
    QString temp, error;
    try {
        // Speech goes into an unfinished file first and gets its final name only by the rename
        // below. If speaking fails, the temporary file is removed and the target is untouched.
        temp = UnfinishedFile(name);
        speaker.speak(voice, text, temp);
    } catch (const std::exception &e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        const auto *speech = dynamic_cast<const media::SpeechError *>(&e);
        // A SpeechError gives its own message. Any other exception gives its what() text.
        const QString detail = speech ? speech->message() : QString::fromStdString(e.what());
        throw SoundError(WriteFailure(what, detail,
                                      QStringLiteral("Nie udało się powiedzieć frazy %1 głosem „%2” – sprawdź nazwę "
                                                     "głosu (np. pl, en, de).\n%3")
                                          .arg(phrase)
                                          .arg(voice, detail)));
    }
    if (!media::renameDurably(temp, target, &error)) {
        QFile::remove(temp);
        throw SoundError(WriteFailure(what, error,
                                      QStringLiteral("Nie udało się zapisać nagrania obok lekcji: %1.").arg(error)));
    }
    // The field, the origin note and the stored voice are updated only after the file has its
    // final name.
    SoundField(phrase)->setText(name);
    origins.Note(phrase, name, text);
    VoiceEdited(phrase);
    return name;
}

void TFEdycja::Conveniences::SpeakClick(int phrase)
{
    try {
        const QString name = SpeakPhrase(phrase);
        Say(QStringLiteral("Powiedziano frazę %1: plik „%2” obok lekcji; trafi do rekordu przy dodaniu lub zapisie.")
                .arg(phrase)
                .arg(name)
            + WavNote(QFileInfo(name).suffix().prepend(u'.')));
    } catch (const SoundError &e) {
        platform::showWarning(&w, QString::fromUtf8(e.what()));
    }
}

// A phrase whose field names another record's recording (the fields keep the last
// record's after an add) is spoken anew, as one without a sound.
void TFEdycja::Conveniences::SpeakMissingClick()
{
    // A locked lesson ends the command silently, with no message.
    if (w.Locked())
        return;
    QStringList made, skipped;
    for (int phrase : {1, 2}) {
        if (SoundBelongs(phrase))
            continue;
        QString why;
        // Blank phrases are skipped without a word. Other phrases that cannot be spoken are
        // collected and listed together at the end.
        if (!FitsSpeech(phrase, &why)) {
            if (!PhraseText(phrase).trimmed().isEmpty())
                skipped << why;
            continue;
        }
        try {
            made << SpeakPhrase(phrase);
        } catch (const SoundError &e) {
            platform::showWarning(&w, QString::fromUtf8(e.what()));
            // The first speech error stops the command. A file already made for phrase 1 stays,
            // and its field keeps the name.
            return;
        }
    }
    if (!skipped.isEmpty())
        platform::showInfo(&w, skipped.join(QLatin1Char('\n')));
    Say(made.isEmpty() ? QStringLiteral("Każda wpisana fraza ma już swój plik dźwiękowy – nic nie nagrano.")
                       : QStringLiteral("Nagrano mową: %1 (obok lekcji).").arg(made.join(QStringLiteral(", ")))
                             + WavNote(QFileInfo(made.first()).suffix().prepend(u'.')));
}

void TFEdycja::Conveniences::ShowRecording(int phrase)
{
    for (int p : {1, 2}) {
        QPushButton *b = p == 1 ? bitNagraj1 : bitNagraj2;
        const bool on = p == phrase;
        // The name, its explanation and the tooltip follow the word on the button.
        b->setText(on ? QStringLiteral("Stop") : QStringLiteral("Nagraj"));
        b->setAccessibleName(QStringLiteral("%1, fraza %2").arg(b->text()).arg(p));
        const QString what = on ? QStringLiteral("Zatrzymuje nagrywanie frazy %1").arg(p)
                                : QStringLiteral("Nagrywa frazę %1 z mikrofonu").arg(p);
        b->setAccessibleDescription(what);
        b->setToolTip(what);
        // Phrase 0 means no recording: both buttons read „Nagraj” and are enabled. During a
        // recording only that phrase's button is enabled, and it reads „Stop”.
        b->setEnabled(phrase == 0 || on);
    }
}

void TFEdycja::Conveniences::RecordClick(int phrase)
{
    // A second press on the recording phrase's button stops the recording. The other button is
    // disabled meanwhile, so a different phrase cannot start.
    if (recordingPhrase == phrase) {
        recordingClock->stop();
        const std::vector<std::int16_t> samples = recorder.stop();
        // The recording state is reset before storing, so the buttons are usable again even if
        // storing fails.
        recordingPhrase = 0;
        ShowRecording(0);
        StoreRecording(phrase, samples);
        return;
    }
    if (!w.FSession.IsOpen() || w.Locked()) {
        platform::showInfo(&w, QStringLiteral("Najpierw otwórz lekcję i odblokuj ją kodem autora – nagrania "
                                              "zapisują się obok lekcji."));
        return;
    }
    if (!QFileInfo(LessonFolder()).isWritable()) {
        platform::showInfo(&w, QStringLiteral("W folderze lekcji „%1” nie można zapisywać – nagrań nie ma gdzie "
                                              "położyć. Zapisz lekcję w swoim folderze.")
                                   .arg(QDir::toNativeSeparators(LessonFolder())));
        return;
    }
    try {
        recorder.start();
    } catch (const media::RecordError &e) {
        platform::showWarning(&w, e.message());
        return;
    }
    recordingPhrase = phrase;
    ShowRecording(phrase);
    Say(QStringLiteral("Nagrywanie frazy %1 – mów, potem naciśnij „Stop”.").arg(phrase));
    // The clock is created once and reused. Every 250 ms it says the seconds recorded with one
    // decimal: sampleCount divided by kRate, so 1.5×kRate samples read "1.5 s".
    if (!recordingClock) {
        recordingClock = new QTimer(this);
        recordingClock->setInterval(250);
        connect(recordingClock, &QTimer::timeout, this, [this] {
            Say(QStringLiteral("Nagrywanie frazy %1: %2 s – mów, potem naciśnij „Stop”.")
                    .arg(recordingPhrase)
                    .arg(QString::number(double(recorder.sampleCount()) / media::Recorder::kRate, 'f', 1)));
        });
    }
    recordingClock->start();
}

void TFEdycja::Conveniences::StoreRecording(int phrase, const std::vector<std::int16_t> &samples)
{
    // Silence is trimmed first. A recording that was all silence leaves nothing and is not stored.
    const std::vector<std::int16_t> voice = media::trimSilence(samples, media::Recorder::kRate);
    if (voice.empty()) {
        platform::showWarning(&w, QStringLiteral("Nic nie nagrano – mikrofon był cichy. Sprawdź mikrofon i nagraj "
                                                 "jeszcze raz."));
        return;
    }
    const media::Speaker speaker;
    // The WAV file lives in a temporary folder that is deleted when `work` goes out of scope at
    // the end of this method.
    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("nagranie.wav"));
    const QString name = SoundName(phrase, speaker.extension(), SoundBelongs(phrase));
    const QString target = QDir(LessonFolder()).filePath(name);
    QString temp, error;
    try {
        if (!media::writeWav(wav, voice, media::Recorder::kRate))
            throw media::SpeechError(QStringLiteral("nie można zapisać pliku tymczasowego"));
        temp = UnfinishedFile(name);
        // The speaker writes the WAV in its own format into an unfinished file beside the lesson.
        // The rename then gives it its final name.
        speaker.storeWav(wav, temp);
        if (!media::renameDurably(temp, target, &error))
            throw media::SpeechError(error);
    } catch (const std::exception &e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        const auto *speech = dynamic_cast<const media::SpeechError *>(&e);
        const QString detail = speech ? speech->message() : QString::fromStdString(e.what());
        platform::showError(&w, WriteFailure(QStringLiteral("nagranie frazy %1 nie zostało zapisane").arg(phrase),
                                             detail,
                                             QStringLiteral("Nie udało się zapisać nagrania obok lekcji – sprawdź, "
                                                            "czy folder lekcji jest zapisywalny.\n%1")
                                                 .arg(detail)));
        return;
    }
    SoundField(phrase)->setText(name);
    origins.Note(phrase, name, PhraseText(phrase));
    Say(QStringLiteral("Nagrano frazę %1 (%2 s): plik „%3” obok lekcji.")
            .arg(phrase)
            .arg(QString::number(double(voice.size()) / media::Recorder::kRate, 'f', 1))
            .arg(name)
        + WavNote(speaker.extension()));
}

void TFEdycja::Conveniences::ListenClick(int phrase)
{
    const QString name = SoundField(phrase)->text().trimmed();
    // A blank field or a closed lesson gives the same hint to make a sound first.
    if (name.isEmpty() || !w.FSession.IsOpen()) {
        platform::showInfo(&w, QStringLiteral("Fraza %1 nie ma pliku dźwiękowego – użyj „Powiedz” albo „Nagraj”.")
                                   .arg(phrase));
        return;
    }
    const QString path = QDir(LessonFolder()).filePath(name);
    if (!QFileInfo(path).isFile()) {
        platform::showInfo(&w, QStringLiteral("Nie ma pliku „%1” w folderze lekcji – Orlik też go nie odtworzy.")
                                   .arg(name));
        return;
    }
    // The player is made on the first listen and reused afterwards. Each listen only sets a new
    // file name on it.
    if (!player)
        player = platform::createMediaPlayer();
    player->setFileName(path);
    try {
        player->open();
        player->play();
    } catch (const platform::MediaError &e) {
        platform::showError(&w, QString::fromUtf8(e.what()));
        return;
    }
    Say(QStringLiteral("Odtwarzanie „%1”.").arg(name));
}

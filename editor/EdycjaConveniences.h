#pragma once
// The window's quick commands: a picture from any file, the clipboard or a drop; sounds
// copied beside the lesson; speaking, recording and playing the sounds of a record;
// the next lp after an add; what to do next, said on screen. Private to the window.
#include "Edycja.h"
#include "EditorPrefs.h"
#include "MediaPlayer.h"
#include "Recorder.h"
#include "SoundOwner.h"

#include <QObject>

class QAction;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QTimer;

class TFEdycja::Conveniences : public QObject {
public:
    explicit Conveniences(TFEdycja &w);
    ~Conveniences() override;

    // Building (EdycjaMedia.cpp)
    void Build();
    void BuildMenu();

    // Pictures
    void TakePictureFile(const QString &path);
    void TakePicture(const QByteArray &bytes, const QImage &image, const QString &what);
    void PasteClick();
    void PictureSizeClick();
    bool DropPicture(const QMimeData *mime);

    // Sounds chosen or dropped: the field gets the bare name, the file goes beside the lesson.
    void PlaceSound(QLineEdit *field, const QString &path);
    bool CopyDecision(const QString &name);
    bool CopyBeside(const QString &from, const QString &target, QString *error);
    // A new empty file beside the lesson under the lesson tool's unfinished name
    // (".<name>.<pid>-XXXXXX.czesc"), so a run cut short leaves what the next one
    // removes; with the rights of any new file. Throws std::runtime_error (Polish).
    QString UnfinishedFile(const QString &name) const;

    // What each phrase's sound was made for: noted as the fields take a record or a sound.
    void NoteSounds();
    void ForgetSounds() { origins.Forget(); }
    // The phrase's sound is missing, or another record's (see SoundOwner.h).
    bool SoundBelongs(int phrase) const;

    // After an add (the opt-in next number)
    void AfterAdd();
    // What the window says about the lock
    void UpdateGuidance();
    void Say(const QString &text);

    // Speech, recording, listening (EdycjaSound.cpp)
    void SpeakClick(int phrase);
    void RecordClick(int phrase);
    void ListenClick(int phrase);
    void SpeakMissingClick();
    QString SpeakPhrase(int phrase);   // the file name made; throws with a Polish text
    bool FitsSpeech(int phrase, QString *why) const;
    QString SoundName(int phrase, const QString &extension, bool reuseOwn) const;
    QString PhraseText(int phrase) const;
    // Said once a session: without lame the recordings are WAV files.
    QString WavNote(const QString &extension);
    // A sound command's failure: a full disk in Polish first, the tool's words after.
    QString WriteFailure(const QString &what, const QString &detail, const QString &otherwise) const;
    QString LessonFolder() const;
    QLineEdit *SoundField(int phrase) const;
    QLineEdit *VoiceField(int phrase) const;
    void VoiceEdited(int phrase);
    void ShowRecording(int phrase);
    void StoreRecording(int phrase, const std::vector<std::int16_t> &samples);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    TFEdycja &w;

public:
    editor::EditorPrefs prefs;
    editor::SoundOrigins origins;
    bool copyAsked = false, copyThisSession = false;
    bool wavSaid = false;
    media::Recorder recorder;
    int recordingPhrase = 0;
    QTimer *recordingClock = nullptr;   // says how long the recording runs
    std::unique_ptr<platform::IMediaPlayer> player;

    QLineEdit *edGlos1 = nullptr, *edGlos2 = nullptr;
    QPushButton *bitPowiedz1 = nullptr, *bitPowiedz2 = nullptr;
    QPushButton *bitNagraj1 = nullptr, *bitNagraj2 = nullptr;
    QPushButton *bitOdsluchaj1 = nullptr, *bitOdsluchaj2 = nullptr;
    QLabel *lblPorada = nullptr;
    QAction *mnuWklejObraz = nullptr, *mnuNagrajBrakujace = nullptr, *mnuNastepnyNumer = nullptr,
            *mnuKopiujZawsze = nullptr, *mnuRozmiarObrazu = nullptr;
};

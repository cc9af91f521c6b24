#pragma once
// Speech through espeak-ng, stored as MP3 through lame, or as WAV without lame; and
// a WAV made elsewhere (a recording) turned into the same kind of file.
#include <QString>
#include <stdexcept>

namespace media {

// Why a sound could not be made; the text is Polish.
class SpeechError : public std::runtime_error {
public:
    explicit SpeechError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }
private:
    QString FMessage;
};

class Speaker {
public:
    // Empty program names are looked up on PATH; "-" means none.
    Speaker(QString espeak = QString(), QString lame = QString());
    bool available() const { return !FEspeak.isEmpty(); }
    bool makesMp3() const { return !FLame.isEmpty(); }
    QString extension() const { return makesMp3() ? QStringLiteral(".mp3") : QStringLiteral(".wav"); }
    // Whether espeak-ng knows the voice; throws SpeechError when it does not.
    void checkVoice(const QString &voice) const;
    // Speaks text with voice into target (a file of extension()); throws SpeechError.
    void speak(const QString &voice, const QString &text, const QString &target) const;
    // Stores a WAV file as target (a file of extension()); throws SpeechError.
    void storeWav(const QString &wav, const QString &target) const;
private:
    QString FEspeak;
    QString FLame;
};

} // namespace media

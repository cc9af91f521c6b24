#pragma once
// Pictures and recordings as the lesson wants them: the shared media module, with the
// tool's own failures (DataError) for speech.
#include "LessonPicture.h"
#include "Speech.h"

#include <QString>

namespace lekcja {

using media::checkJpeg;
using media::LessonPicture;
using media::lessonPicture;
using media::PictureError;
using media::PictureKind;
using media::pictureKind;

// Speech through espeak-ng, stored as MP3 through lame, or as WAV without lame.
class Speaker {
public:
    // Empty program names are looked up on PATH; "-" for lame means none.
    Speaker(QString espeak, QString lame) : FSpeaker(std::move(espeak), std::move(lame)) {}
    bool available() const { return FSpeaker.available(); }
    bool makesMp3() const { return FSpeaker.makesMp3(); }
    QString extension() const { return FSpeaker.extension(); }
    // Whether espeak-ng knows the voice; throws DataError when it does not.
    void checkVoice(const QString &voice) const;
    // Speaks text with voice into target (a file of extension()); throws DataError.
    void speak(const QString &voice, const QString &text, const QString &target) const;
private:
    media::Speaker FSpeaker;
};

} // namespace lekcja

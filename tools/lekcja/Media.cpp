/*
 * Wraps the shared speaker so its SpeechError reaches callers as DataError with the same message;
 * checkVoice first rejects a missing espeak-ng before asking about the voice.
 */
#include "Media.h"

#include "Errors.h"

namespace lekcja {

void Speaker::checkVoice(const QString &voice) const
{
    if (!available())
        throw DataError(QStringLiteral("opcja --mowa potrzebuje programu espeak-ng, którego nie znaleziono"));
    try {
        FSpeaker.checkVoice(voice);
    } catch (const media::SpeechError &e) {
        throw DataError(e.message());
    }
}

void Speaker::speak(const QString &voice, const QString &text, const QString &target) const
{
    try {
        FSpeaker.speak(voice, text, target);
    } catch (const media::SpeechError &e) {
        throw DataError(e.message());
    }
}

} // namespace lekcja

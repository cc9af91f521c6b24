#pragma once
// The one boundary between widget text (QString) and lesson bytes (Windows-1250).
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform {

// Raised when a text holds a character that Windows-1250 cannot store.
// The message is Polish and names the character.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const QString &message, QChar character);
    QChar character() const { return FCharacter; }
    QString message() const;
private:
    QChar FCharacter;
};

// QString -> Windows-1250 bytes. Throws EncodingError; never substitutes a character.
QByteArray toAnsi(const QString &text);
// Windows-1250 bytes -> QString. Every byte has a meaning (undefined code points map
// to the same Unicode value as the byte), so nothing is lost on a round trip.
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const std::string &bytes);
std::string toAnsiStd(const QString &text);

// The first character with no Windows-1250 form, or a null QChar when all fit.
QChar firstUnencodable(const QString &text);

// The file-system form of a path (the local 8-bit encoding of this system).
QByteArray pathBytes(const QString &path);

} // namespace platform

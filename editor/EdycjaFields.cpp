// Czeladnik's window: the picture, the sound names and the encoding of the phrases.
#include "Edycja.h"
#include "EdycjaConveniences.h"

#include "Dialogs.h"
#include "Jpeg.h"
#include "PlaceholderJpeg.h"
#include "PhraseCodec.h"
#include "TextCodec.h"

#include <QScrollArea>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const char *const kPictureFilter =
    "Pliki graficzne (*.jpg *.png *.bmp *.gif *.tif *.webp)|*.jpg;*.jpeg;*.jpe;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp|"
    "Dowolne pliki (*.*)|*.*";
const char *const kSoundFilter = "Pliki muzyczne .MP3, .WAV|*.wav;*.mp3|Dowolne pliki (*.*)|*.*";

} // namespace

// ---------------------------------------------------------------- pictures and sounds

QByteArray TFEdycja::Image1Bytes() const
{
    return QByteArray::fromStdString(FSession.Picture());
}

void TFEdycja::SetPicture(const QByteArray &bytes, const QImage &image)
{
    FSession.SetPicture(bytes.toStdString());
    if (image.isNull()) {
        Image1->clear();
        Image1->resize(0, 0);
    } else {
        // A big photo is shown whole, shrunk to the box; the bytes a save writes stay as they are.
        const QSize room = ScrollBox1->maximumViewportSize();
        const bool shrink = image.width() > room.width() || image.height() > room.height();
        const QImage shown = shrink ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
        Image1->setPixmap(QPixmap::fromImage(shown));
        Image1->resize(shown.size());
    }
}

// A picture that cannot be shown keeps its bytes, so a save writes back what the lesson held.
void TFEdycja::ShowPicture(const QByteArray &jpeg)
{
    try {
        SetPicture(jpeg, platform::decodeJpeg(jpeg));
    } catch (const platform::JpegError &) {
        SetPicture(jpeg, QImage());
        throw;
    }
}

void TFEdycja::btnFotoClick()
{
    const QString start = FLastFileName.isEmpty() ? FLastFolder : FLastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Obraz"), start,
                                                     platform::qtFilter(QString::fromUtf8(kPictureFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    // Any picture kind a lesson can take, stored as JPEG; a JPEG file byte for byte.
    FConv->TakePictureFile(*chosen);
}

void TFEdycja::btnUsuwaClick()
{
    // The picture goes from the fields: „Nie” keeps it, as Enter does.
    const auto answer = platform::ask(this, QStringLiteral("Usunąć to zdjęcie z bazy?"),
                                      platform::MsgButtons::YesNoDefaultNo);
    if (answer != platform::MsgResult::Yes)
        return;
    SetPicture(platform::PlaceholderJpeg(), platform::decodeJpeg(platform::PlaceholderJpeg()));
}

void TFEdycja::ChooseSound(QLineEdit *field)
{
    const QString start = FLastFileName.isEmpty() ? FLastFolder : FLastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Plik dźwiękowy"), start,
                                                     platform::qtFilter(QString::fromUtf8(kSoundFilter)));
    if (!chosen || chosen->isEmpty())
        return;
    // The field gets the bare name; a file from elsewhere is copied beside the lesson.
    FConv->PlaceSound(field, *chosen);
}

void TFEdycja::bitmuzyk1Click() { ChooseSound(edMuzyk1); }
void TFEdycja::bitMuzyk2Click() { ChooseSound(edmuzyk2); }

// ---------------------------------------------------------------- encoding

std::string TFEdycja::LessonKey() const
{
    return platform::toAnsiStd(edSerial->text());
}

std::string TFEdycja::FieldBytes(const QWidget *field) const
{
    const QWidget *const order[editor::kFieldCount] = {edLp, memo1, Memo2, edMuzyk1, edmuzyk2, edZnak1, edZnak2};
    const auto at = std::find(std::begin(order), std::end(order), field) - std::begin(order);
    return FSession.FieldBytes(editor::Field(at), FieldEdit(field));
}

void TFEdycja::Encode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                      QPushButton *rozkoduj)
{
    if (memo->toPlainText().isEmpty())
        return;
    const std::string phrase = FieldBytes(memo);
    const std::string soundBytes = sound->text().isEmpty() ? std::string() : FieldBytes(sound);
    const editor::PhraseTexts e = editor::EncodePhrase(phrase, soundBytes, LessonKey());
    setMemoText(memo, platform::fromAnsi(e.phrase));
    sound->setText(platform::fromAnsi(e.sound));
    mark->setText(platform::fromAnsi(e.mark));
    rozkoduj->setEnabled(true);
    koduj->setEnabled(false);
}

void TFEdycja::Decode(QPlainTextEdit *memo, QLineEdit *sound, QLineEdit *mark, QPushButton *koduj,
                      QPushButton *rozkoduj)
{
    const std::string key = LessonKey();
    // A sound name that has no lesson bytes cannot be encoded text: it stays as it is.
    const QString name = sound->text();
    const bool soundFits = platform::firstUnencodable(name).isNull();
    const editor::PhraseTexts d = editor::DecodePhrase(platform::toAnsiStd(memoText(memo)),
                                                       soundFits ? platform::toAnsiStd(name) : std::string(), key);
    setMemoText(memo, platform::fromAnsi(d.phrase));
    sound->setText(soundFits ? platform::fromAnsi(d.sound) : name);
    mark->setText(platform::fromAnsi(d.mark));
    koduj->setEnabled(true);
    rozkoduj->setEnabled(false);
}

void TFEdycja::Probe(QPlainTextEdit *memo, QPushButton *koduj, QPushButton *rozkoduj)
{
    bool encoded = false;
    try {
        encoded = editor::IsEncodedPhrase(platform::toAnsiStd(memoText(memo)), LessonKey());
    } catch (const std::exception &) {
        encoded = false;
    }
    koduj->setEnabled(!encoded);
    rozkoduj->setEnabled(encoded);
}

void TFEdycja::bitKoduj1Click() { Encode(memo1, edMuzyk1, edZnak1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::bitRozkoduj1Click() { Decode(memo1, edMuzyk1, edZnak1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::bitKoduj2Click() { Encode(Memo2, edmuzyk2, edZnak2, bitKoduj2, bitRozkoduj2); }
void TFEdycja::bitRozkoduj2Click() { Decode(Memo2, edmuzyk2, edZnak2, bitKoduj2, bitRozkoduj2); }
void TFEdycja::ProbePhrase1() { Probe(memo1, bitKoduj1, bitRozkoduj1); }
void TFEdycja::ProbePhrase2() { Probe(Memo2, bitKoduj2, bitRozkoduj2); }

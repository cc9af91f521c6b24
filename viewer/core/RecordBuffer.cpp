/*
 * Holds the phrase and sound fields of the record on show. Setting one of the four with a
 * different text stores it, then its change handler replaces it with the text decoded by the
 * current Password. Sound names are also resolved in lblDir and timed with the player, which fills
 * lblCzas1 or lblCzas2 with whole seconds.
 */
#include "RecordBuffer.h"

#include "NumberText.h"

#include "MediaPlayer.h"
#include "PhraseView.h"
#include "SoundPath.h"
#include "TextCodec.h"

namespace viewer {

QString RecordBuffer::Decode(const QString &text) const
{
    // Any exception from encoding or decoding falls back to the text as given, so undecodable text
    // is kept raw.
    try {
        return platform::fromAnsi(ShownPhrase(platform::toAnsiStd(text), platform::toAnsiStd(Password)));
    } catch (...) {
        return text;
    }
}

namespace {

// Stores t and runs the change handler only when the text differs.
template <class Handler> void store(QString &field, const QString &t, Handler changed)
{
    // An equal text runs no handler, so nothing is decoded or measured.
    if (t == field)
        return;
    field = t;
    changed();
}

} // namespace

void RecordBuffer::setMemo1(const QString &t) { store(FMemo1, t, [this] { Memo1Change(); }); }
void RecordBuffer::setMemo2(const QString &t) { store(FMemo2, t, [this] { Memo2Change(); }); }
void RecordBuffer::setEdmuzyk1(const QString &t) { store(FEdmuzyk1, t, [this] { edmuzyk1Change(); }); }
void RecordBuffer::setEdmuzyk2(const QString &t) { store(FEdmuzyk2, t, [this] { edmuzyk2Change(); }); }

void RecordBuffer::Memo1Change() { FMemo1 = Decode(FMemo1); }
void RecordBuffer::Memo2Change() { FMemo2 = Decode(FMemo2); }

void RecordBuffer::edmuzyk1Change()
{
    FEdmuzyk1 = Decode(FEdmuzyk1);
    MeasureSound(FEdmuzyk1, lblCzas1);
}

void RecordBuffer::edmuzyk2Change()
{
    FEdmuzyk2 = Decode(FEdmuzyk2);
    MeasureSound(FEdmuzyk2, lblCzas2);
}

// With no player or no resolvable file, lblCzas is left unchanged. Otherwise the file is opened
// only to read its length, which is rounded half-even (2500 ms is stored as '2'), and then closed
// again.
void RecordBuffer::MeasureSound(const QString &name, QString &lblCzas)
{
    const QString path = platform::resolveSoundFile(lblDir, name);
    if (path.isEmpty() || !FPlayer)
        return;
    FPlayer->close();
    FPlayer->setFileName(path);
    FPlayer->open();
    const long long ms = FPlayer->lengthMs();
    lblCzas = QString::number(roundSecondsHalfEven(ms));
    FPlayer->close();
}

} // namespace viewer

#include "RecordBuffer.h"

#include "NumberText.h"

#include "MediaPlayer.h"
#include "PhraseView.h"
#include "SoundPath.h"
#include "TextCodec.h"

namespace viewer {

QString RecordBuffer::Decode(const QString &text) const
{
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
    if (t == field)
        return;
    field = t;
    changed();
}

} // namespace

void RecordBuffer::setMemo1(const QString &t) { store(m_Memo1, t, [this] { Memo1Change(); }); }
void RecordBuffer::setMemo2(const QString &t) { store(m_Memo2, t, [this] { Memo2Change(); }); }
void RecordBuffer::setEdmuzyk1(const QString &t) { store(m_edmuzyk1, t, [this] { edmuzyk1Change(); }); }
void RecordBuffer::setEdmuzyk2(const QString &t) { store(m_edmuzyk2, t, [this] { edmuzyk2Change(); }); }

void RecordBuffer::Memo1Change() { m_Memo1 = Decode(m_Memo1); }
void RecordBuffer::Memo2Change() { m_Memo2 = Decode(m_Memo2); }

void RecordBuffer::edmuzyk1Change()
{
    m_edmuzyk1 = Decode(m_edmuzyk1);
    MeasureSound(m_edmuzyk1, lblCzas1);
}

void RecordBuffer::edmuzyk2Change()
{
    m_edmuzyk2 = Decode(m_edmuzyk2);
    MeasureSound(m_edmuzyk2, lblCzas2);
}

void RecordBuffer::MeasureSound(const QString &name, QString &lblCzas)
{
    const QString path = platform::resolveSoundFile(lblDir, name);
    if (path.isEmpty() || !m_player)
        return;
    m_player->close();
    m_player->setFileName(path);
    m_player->open();
    const long long ms = m_player->lengthMs();
    lblCzas = QString::number(roundSecondsHalfEven(ms));
    m_player->close();
}

} // namespace viewer

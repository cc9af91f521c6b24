#pragma once
// The record now shown, as the hidden labels hold it: all text, numbers in decimal.
// Storing a different text into a phrase or sound field runs its change handler at
// once (decoding with the password; for sound names also the length measurement).
#include <QString>

namespace platform {
class IMediaPlayer;
}

namespace viewer {

class RecordBuffer {
public:
    QString edID, edlp, edznak1, edznak2;
    QString edID2, edkod1, edkod2, edlekcja;
    QString lblRekord = QStringLiteral("00");
    QString LabelCount;
    QString lblBaza, lblDir;
    QString lblCzas1 = QStringLiteral("00"), lblCzas2 = QStringLiteral("00");
    // The current text of the password field, the key of the decoding.
    QString Password;

    const QString &Memo1() const { return FMemo1; }
    const QString &Memo2() const { return FMemo2; }
    const QString &edmuzyk1() const { return FEdmuzyk1; }
    const QString &edmuzyk2() const { return FEdmuzyk2; }
    void setMemo1(const QString &t);
    void setMemo2(const QString &t);
    void setEdmuzyk1(const QString &t);
    void setEdmuzyk2(const QString &t);

    // The player that measures sound lengths; none: lengths stay as they are.
    void setPlayer(platform::IMediaPlayer *player) { FPlayer = player; }

    // The text decoded with Password; a text that is not an encoded text (or a
    // password without a Windows-1250 form) stays as stored.
    QString Decode(const QString &text) const;

private:
    void Memo1Change();
    void Memo2Change();
    void edmuzyk1Change();
    void edmuzyk2Change();
    void MeasureSound(const QString &name, QString &lblCzas);

    QString FMemo1, FMemo2, FEdmuzyk1, FEdmuzyk2;
    platform::IMediaPlayer *FPlayer = nullptr;
};

} // namespace viewer

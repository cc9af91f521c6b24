#pragma once
// The list window: owner of the open lesson, the sound player and the show timers.
#include "MediaPlayer.h"
#include "Timer.h"
#include "uSQLite3.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

class TFajny;
class TStringGrid;

class TFPliki : public QWidget {
    Q_OBJECT
public:
    explicit TFPliki(QWidget *parent = nullptr);
    ~TFPliki() override;

    TFajny *G1 = nullptr;
    std::unique_ptr<platform::IMediaPlayer> MediaPlayer1;
    platform::TTimer Timer11, Timer22, Timer33;

    QString LessonFile, LessonDir;
    ISQLiteDatabasePtr LessonDb;
    ISQLiteTablePtr LessonRows;
    int CurrentRow = 0;

    QString WindowText1, WindowText2, SoundPath1, SoundPath2;
    int PhraseTime1 = 0, PhraseTime2 = 0;

    void ChooseLesson();
    void lblBazaClick();
    void LoadGrid();
    void SelectCurrentRow();

    void G1Click();
    void G1DblClick();
    void G1DrawCell(int col, int row, const QRect &rect);

    void LoadRecord();
    void PresentRecord();
    void ShowFirstPhrase();
    void ShowSecondPhrase();
    void Timer11Timer();
    void Timer22Timer();
    void Timer33Timer();

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void SetUpColumns(bool showVariant);
};

extern TFPliki *FPliki;

#include "ViewerCore.h"

#include "NumberText.h"

#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "StoreErrors.h"
#include "Guarded.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QFileInfo>
#include <stdexcept>

namespace viewer {

namespace {

// A failure of the store reaches the error box in Polish words, the store's own text
// below them.
[[maybe_unused]] const bool g_storeWords =
    (platform::setExceptionText(&lesson::StoreErrorText), true);

int phraseIntervalMs(int seconds, int marginMs)
{
    return seconds * 1000 + marginMs;
}

} // namespace

ViewerCore::ViewerCore(IViewerView &view) : FView(view), FPlayer(platform::createMediaPlayer())
{
    FBuffer.setPlayer(FPlayer.get());
    for (platform::TTimer *t : {&FTimer11, &FTimer22, &FTimer33})
        t->setEnabled(false);
    FTimer11.OnTimer = [this] { FView.RunTimerEvent([this] { Timer11Timer(); }); };
    FTimer22.OnTimer = [this] { FView.RunTimerEvent([this] { Timer22Timer(); }); };
    FTimer33.OnTimer = [this] { FView.RunTimerEvent([this] { Timer33Timer(); }); };
}

ViewerCore::~ViewerCore()
{
    Shutdown();
    FDb.reset();
}

void ViewerCore::Shutdown()
{
    for (platform::TTimer *t : {&FTimer11, &FTimer22, &FTimer33})
        t->setEnabled(false);
    FPlayer->close();
}

// ---------------------------------------------------------------- the open lesson

QString ViewerCore::ChooseStart() const
{
    return FLessonFile.isEmpty() ? FLessonDir : FLessonFile;
}

void ViewerCore::OpenChosen(const QString &absolutePath)
{
    FLessonFile = absolutePath;
    FLessonDir = folderOf(FLessonFile);
    FBuffer.lblDir = FLessonDir;
    FBuffer.lblBaza = FLessonFile;
    lblBazaClick();
}

void ViewerCore::lblBazaClick()
{
    FLessonFile = FBuffer.lblBaza;
    FLessonDir = FBuffer.lblDir;
    FDb.reset();   // the previous connection closes before the next opens
    auto db = std::make_shared<TSQLiteDatabase>(platform::pathBytes(FLessonFile).toStdString());
    // The viewer's only write: a file without the record table gets it. Another
    // program's database is refused with a message and not kept open.
    const bool repaired = lesson::repairIfNeeded(*db);
    FDb = db;
    if (repaired)
        return;
    if (lesson::hasRecords(*FDb))
        LoadGrid();
    FBuffer.lblBaza = FLessonFile;
    FView.LessonNameChanged(fileNameOf(FLessonFile));
    FView.RowCounterChanged(RowCounterText());
}

void ViewerCore::LoadGrid()
{
    FRows = std::make_shared<const lesson::ListRows>();
    try {
        if (!FDb)
            throw std::runtime_error("no lesson");
        lesson::ListRows rows = lesson::readList(*FDb);
        // The identity row comes with the first record: a lesson without records
        // cannot be listed.
        if (!rows.identity())
            throw std::runtime_error("no records");
        FRows = std::make_shared<const lesson::ListRows>(std::move(rows));
    } catch (const std::exception &) {
        FView.ListFailed();
        return;
    }
    const lesson::IdentityRow &id = *FRows->identity();
    FBuffer.edID2 = platform::fromAnsi(id.ID2);
    FBuffer.edkod1 = platform::fromAnsi(id.kod1);
    FBuffer.edkod2 = platform::fromAnsi(id.kod2);
    FBuffer.edlekcja = platform::fromAnsi(id.lekcja);
    FView.LessonTitleChanged(FBuffer.edlekcja);
    FBuffer.LabelCount = QString::number(FRows->size());
    // A show ends at the last record of the lesson now listed, not of the one before.
    FShowLastRow = FRows->size();
    FView.ListLoaded(FRows);
}

// ---------------------------------------------------------------- the list

QString ViewerCore::IdOfRow(int row) const
{
    if (row < 1 || row > FRows->size())
        return QString();
    return platform::fromAnsi(std::string(FRows->cell(row - 1, lesson::ListColumn::ID)));
}

// With no lesson listed the navigation and the show have no record to go to; they
// quietly do nothing.
bool ViewerCore::HasListedRecords() const
{
    return !IdOfRow(1).isEmpty();
}

QString ViewerCore::RowCounterText() const
{
    return FBuffer.LabelCount + QStringLiteral(" na ") + FBuffer.lblRekord;
}

// ---------------------------------------------------------------- navigation

void ViewerCore::GoToRow(int row)
{
    FCurrentRow = row;
    FBuffer.lblRekord = QString::number(row);
    FBuffer.edID = IdOfRow(row);
    SelectCurrentRow();
    mnuEdytujClick();
}

void ViewerCore::SelectCurrentRow()
{
    FBuffer.lblRekord = QString::number(FCurrentRow);
    FView.RowSelected(FCurrentRow);
}

void ViewerCore::mnuPierwszyClick()
{
    if (HasListedRecords())
        GoToRow(1);
}

void ViewerCore::mnuPoprzedniClick()
{
    if (!HasListedRecords())
        return;
    const int n = StrToInt(FBuffer.lblRekord);
    if (n > 1)
        GoToRow(n - 1);
}

void ViewerCore::mnuNastepnyClick()
{
    if (!HasListedRecords())
        return;
    // With lblRekord still at "00" the first Next goes to row 1.
    const int n = StrToInt(FBuffer.lblRekord);
    if (n < RowCount())
        GoToRow(n + 1);
}

void ViewerCore::mnuOstatniClick()
{
    if (HasListedRecords())
        GoToRow(RowCount());
}

void ViewerCore::mnuEdytujClick()
{
    // Like the navigation keys: with no lesson open there is nothing to show.
    if (!FDb)
        return;
    const int n = StrToInt(FBuffer.edID);
    LoadRecord(lesson::readRecordRequired(*FDb, n));
}

void ViewerCore::ListClick(int row)
{
    FTimer11.setEnabled(false);
    SetDisplayTime(StrToInt(FLblSpin));
    // Any cell of a data row chooses that row: empty sound and mark cells are common.
    const QString id = IdOfRow(row);
    if (id.isEmpty())
        return;
    FCurrentRow = row;
    FBuffer.edID = id;
    FBuffer.lblRekord = QString::number(row);
    FView.RowCounterChanged(RowCounterText());
}

void ViewerCore::ListDoubleClick(int row)
{
    if (!IdOfRow(row).isEmpty())
        mnuEdytujClick();
}

// ---------------------------------------------------------------- presentation

void ViewerCore::LoadRecord(const lesson::Record &record)
{
    RecordBuffer &b = FBuffer;
    b.edID = QString::number(record.ID);
    b.edlp = platform::fromAnsi(record.lp);
    b.setMemo1(platform::fromAnsi(record.werset1));
    b.setMemo2(platform::fromAnsi(record.werset2));
    b.setEdmuzyk1(platform::fromAnsi(record.muzyk1));
    b.setEdmuzyk2(platform::fromAnsi(record.muzyk2));
    b.edznak1 = platform::fromAnsi(record.znak1);
    b.edznak2 = platform::fromAnsi(record.znak2);
    // A record without a picture is only read: the state before it goes on.
    if (record.picture.empty())
        return;
    try {
        FHasPicture = FView.PictureLoaded(record.picture);
        FView.RowScrolledIntoView(FCurrentRow);
    } catch (...) {
        PresentRecord();
        throw;
    }
    PresentRecord();
}

void ViewerCore::PresentRecord()
{
    const RecordBuffer &b = FBuffer;
    const int half = StrToInt(FLblSpin) / 2;
    const bool swap = FReversed;
    FSoundPath1 = platform::resolveSoundFile(b.lblDir, swap ? b.edmuzyk2() : b.edmuzyk1());
    FSoundPath2 = platform::resolveSoundFile(b.lblDir, swap ? b.edmuzyk1() : b.edmuzyk2());
    FWindowText1 = swap ? b.Memo2() : b.Memo1();
    FWindowText2 = swap ? b.Memo1() : b.Memo2();
    const int c1 = StrToInt(swap ? b.lblCzas2 : b.lblCzas1);
    const int c2 = StrToInt(swap ? b.lblCzas1 : b.lblCzas2);
    FPhraseTime1 = std::max(c1, half);
    FPhraseTime2 = std::max(c2, half);
    FView.ShowPicture(FHasPicture);
    ShowFirstPhrase();
}

bool ViewerCore::StartSound(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    FPlayer->setFileName(path);
    FPlayer->open();
    FPlayer->play();
    return true;
}

void ViewerCore::ShowFirstPhrase()
{
    FView.PresentPhrase(1, FWindowText1);
    const bool sound = StartSound(FSoundPath1);
    FTimer22.setInterval(
        phraseIntervalMs(FPhraseTime1, sound ? timing::kAfterSoundMs : timing::kAfterSilenceMs));
    FTimer22.setEnabled(true);
    if (!sound) {
        FPlayer->setFileName(QString());
        FSoundPath1.clear();
    }
}

void ViewerCore::Timer22Timer()
{
    FTimer22.setEnabled(false);
    FTimer33.setInterval(phraseIntervalMs(FPhraseTime2, timing::kAfterSilenceMs));
    FView.HidePhrase(1);
    ShowSecondPhrase();
}

void ViewerCore::ShowSecondPhrase()
{
    FView.PresentPhrase(2, FWindowText2);
    const bool sound = StartSound(FSoundPath2);
    FTimer33.setEnabled(true);
    if (!sound) {
        FPlayer->setFileName(QString());
        FSoundPath2.clear();
    }
}

void ViewerCore::Timer33Timer()
{
    FTimer33.setEnabled(false);
    FView.HidePhrase(2);
}

// ---------------------------------------------------------------- automatic show

void ViewerCore::SetDisplayTime(int seconds)
{
    if (seconds == FDisplayTime)
        return;
    FDisplayTime = seconds;
    FSpinHoldsRecordTime = false;
    FView.DisplayTimeChanged(seconds);
}

void ViewerCore::ShowRecordTime(int seconds)
{
    SetDisplayTime(seconds);
    FSpinHoldsRecordTime = true;
}

void ViewerCore::BitAutoEnter()
{
    // A record's time left in the field by a running or stopped show is not the
    // user's: the user's time stays as taken before.
    if (!FSpinHoldsRecordTime)
        FLblSpin = QString::number(FDisplayTime);
    FShowLastRow = RowCount();
}

void ViewerCore::AutoCommandClick()
{
    if (!FTimer11.Enabled())
        BitAutoEnter();
    mnuAutoClick();
}

void ViewerCore::mnuAutoClick()
{
    if (!HasListedRecords())
        return;
    if (FView.ListRow() == FShowLastRow && !FRepeat) {
        EndShow();
        return;
    }
    mnuNastepnyClick();
    FSoundSeconds = StrToInt(FBuffer.lblCzas1) + StrToInt(FBuffer.lblCzas2);
    const int spin = StrToInt(FLblSpin);
    ShowRecordTime(spin > FSoundSeconds ? spin : FSoundSeconds);
    FTimer11.setInterval((FDisplayTime + timing::kStepExtraSeconds) * 1000);
    FTimer11.setEnabled(true);
}

void ViewerCore::EndShow()
{
    FTimer11.setEnabled(false);
    FPlayer->close();
    HideStepWindows();
    FView.HidePhrase(1);
    // Record 1 becomes the chosen row, not the shown one.
    FView.SetListRow(1);
    SetDisplayTime(StrToInt(FLblSpin));
}

void ViewerCore::HideStepWindows()
{
    FView.ShowPicture(false);
    FView.HidePhrase(2);
}

void ViewerCore::mnuStopClick()
{
    for (platform::TTimer *t : {&FTimer11, &FTimer22, &FTimer33})
        t->setEnabled(false);
}

void ViewerCore::Timer11Timer()
{
    if (FView.ListRow() == FShowLastRow && FRepeat) {
        HideStepWindows();
        mnuPierwszyClick();
        return;
    }
    FTimer11.setEnabled(false);
    HideStepWindows();
    platform::Sleep(timing::kStepPauseMs);
    mnuAutoClick();
}

} // namespace viewer

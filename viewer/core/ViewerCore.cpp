#include "ViewerCore.h"

#include "NumberText.h"

#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QFileInfo>
#include <stdexcept>

namespace viewer {

namespace {

int phraseIntervalMs(int seconds, int marginMs)
{
    return seconds * 1000 + marginMs;
}

} // namespace

ViewerCore::ViewerCore(IViewerView &view) : m_view(view), m_player(platform::createMediaPlayer())
{
    m_buffer.setPlayer(m_player.get());
    for (platform::TTimer *t : {&m_timer11, &m_timer22, &m_timer33})
        t->setEnabled(false);
    m_timer11.OnTimer = [this] { m_view.RunTimerEvent([this] { Timer11Timer(); }); };
    m_timer22.OnTimer = [this] { m_view.RunTimerEvent([this] { Timer22Timer(); }); };
    m_timer33.OnTimer = [this] { m_view.RunTimerEvent([this] { Timer33Timer(); }); };
}

ViewerCore::~ViewerCore()
{
    Shutdown();
    m_db.reset();
}

void ViewerCore::Shutdown()
{
    for (platform::TTimer *t : {&m_timer11, &m_timer22, &m_timer33})
        t->setEnabled(false);
    m_player->close();
}

// ---------------------------------------------------------------- the open lesson

QString ViewerCore::ChooseStart() const
{
    return m_lessonFile.isEmpty() ? m_lessonDir : m_lessonFile;
}

void ViewerCore::OpenChosen(const QString &absolutePath)
{
    m_lessonFile = absolutePath;
    m_lessonDir = folderOf(m_lessonFile);
    m_buffer.lblDir = m_lessonDir;
    m_buffer.lblBaza = m_lessonFile;
    lblBazaClick();
}

void ViewerCore::lblBazaClick()
{
    m_lessonFile = m_buffer.lblBaza;
    m_lessonDir = m_buffer.lblDir;
    m_db.reset();   // the previous connection closes before the next opens
    auto db = std::make_shared<TSQLiteDatabase>(platform::pathBytes(m_lessonFile).toStdString());
    // The viewer's only write: a file without the record table gets it. Another
    // program's database is refused with a message and not kept open.
    const bool repaired = lesson::repairIfNeeded(*db);
    m_db = db;
    if (repaired)
        return;
    if (lesson::hasRecords(*m_db))
        LoadGrid();
    m_buffer.lblBaza = m_lessonFile;
    m_view.LessonNameChanged(fileNameOf(m_lessonFile));
    m_view.RowCounterChanged(RowCounterText());
}

void ViewerCore::LoadGrid()
{
    m_rows = std::make_shared<const lesson::ListRows>();
    try {
        if (!m_db)
            throw std::runtime_error("no lesson");
        lesson::ListRows rows = lesson::readList(*m_db);
        // The identity row comes with the first record: a lesson without records
        // cannot be listed.
        if (!rows.identity())
            throw std::runtime_error("no records");
        m_rows = std::make_shared<const lesson::ListRows>(std::move(rows));
    } catch (const std::exception &) {
        m_view.ListFailed();
        return;
    }
    const lesson::IdentityRow &id = *m_rows->identity();
    m_buffer.edID2 = platform::fromAnsi(id.ID2);
    m_buffer.edkod1 = platform::fromAnsi(id.kod1);
    m_buffer.edkod2 = platform::fromAnsi(id.kod2);
    m_buffer.edlekcja = platform::fromAnsi(id.lekcja);
    m_view.LessonTitleChanged(m_buffer.edlekcja);
    m_buffer.LabelCount = QString::number(m_rows->size());
    // A show ends at the last record of the lesson now listed, not of the one before.
    m_showLastRow = m_rows->size();
    m_view.ListLoaded(m_rows);
}

// ---------------------------------------------------------------- the list

QString ViewerCore::IdOfRow(int row) const
{
    if (row < 1 || row > m_rows->size())
        return QString();
    return platform::fromAnsi(std::string(m_rows->cell(row - 1, lesson::ListColumn::ID)));
}

// With no lesson listed the navigation and the show have no record to go to; they
// quietly do nothing.
bool ViewerCore::HasListedRecords() const
{
    return !IdOfRow(1).isEmpty();
}

QString ViewerCore::RowCounterText() const
{
    return m_buffer.LabelCount + QStringLiteral(" na ") + m_buffer.lblRekord;
}

// ---------------------------------------------------------------- navigation

void ViewerCore::GoToRow(int row)
{
    m_currentRow = row;
    m_buffer.lblRekord = QString::number(row);
    m_buffer.edID = IdOfRow(row);
    SelectCurrentRow();
    mnuEdytujClick();
}

void ViewerCore::SelectCurrentRow()
{
    m_buffer.lblRekord = QString::number(m_currentRow);
    m_view.RowSelected(m_currentRow);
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
    const int n = StrToInt(m_buffer.lblRekord);
    if (n > 1)
        GoToRow(n - 1);
}

void ViewerCore::mnuNastepnyClick()
{
    if (!HasListedRecords())
        return;
    // With lblRekord still at "00" the first Next goes to row 1.
    const int n = StrToInt(m_buffer.lblRekord);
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
    if (!m_db)
        return;
    const int n = StrToInt(m_buffer.edID);
    LoadRecord(lesson::readRecordRequired(*m_db, n));
}

void ViewerCore::ListClick(int row)
{
    m_timer11.setEnabled(false);
    SetDisplayTime(StrToInt(m_lblSpin));
    // Any cell of a data row chooses that row: empty sound and mark cells are common.
    const QString id = IdOfRow(row);
    if (id.isEmpty())
        return;
    m_currentRow = row;
    m_buffer.edID = id;
    m_buffer.lblRekord = QString::number(row);
    m_view.RowCounterChanged(RowCounterText());
}

void ViewerCore::ListDoubleClick(int row)
{
    if (!IdOfRow(row).isEmpty())
        mnuEdytujClick();
}

// ---------------------------------------------------------------- presentation

void ViewerCore::LoadRecord(const lesson::Record &record)
{
    RecordBuffer &b = m_buffer;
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
        m_hasPicture = m_view.PictureLoaded(record.picture);
        m_view.RowScrolledIntoView(m_currentRow);
    } catch (...) {
        PresentRecord();
        throw;
    }
    PresentRecord();
}

void ViewerCore::PresentRecord()
{
    const RecordBuffer &b = m_buffer;
    const int half = StrToInt(m_lblSpin) / 2;
    const bool swap = m_reversed;
    m_soundPath1 = platform::resolveSoundFile(b.lblDir, swap ? b.edmuzyk2() : b.edmuzyk1());
    m_soundPath2 = platform::resolveSoundFile(b.lblDir, swap ? b.edmuzyk1() : b.edmuzyk2());
    m_windowText1 = swap ? b.Memo2() : b.Memo1();
    m_windowText2 = swap ? b.Memo1() : b.Memo2();
    const int c1 = StrToInt(swap ? b.lblCzas2 : b.lblCzas1);
    const int c2 = StrToInt(swap ? b.lblCzas1 : b.lblCzas2);
    m_phraseTime1 = std::max(c1, half);
    m_phraseTime2 = std::max(c2, half);
    m_view.ShowPicture(m_hasPicture);
    ShowFirstPhrase();
}

bool ViewerCore::StartSound(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    m_player->setFileName(path);
    m_player->open();
    m_player->play();
    return true;
}

void ViewerCore::ShowFirstPhrase()
{
    m_view.PresentPhrase(1, m_windowText1);
    const bool sound = StartSound(m_soundPath1);
    m_timer22.setInterval(
        phraseIntervalMs(m_phraseTime1, sound ? timing::kAfterSoundMs : timing::kAfterSilenceMs));
    m_timer22.setEnabled(true);
    if (!sound) {
        m_player->setFileName(QString());
        m_soundPath1.clear();
    }
}

void ViewerCore::Timer22Timer()
{
    m_timer22.setEnabled(false);
    m_timer33.setInterval(phraseIntervalMs(m_phraseTime2, timing::kAfterSilenceMs));
    m_view.HidePhrase(1);
    ShowSecondPhrase();
}

void ViewerCore::ShowSecondPhrase()
{
    m_view.PresentPhrase(2, m_windowText2);
    const bool sound = StartSound(m_soundPath2);
    m_timer33.setEnabled(true);
    if (!sound) {
        m_player->setFileName(QString());
        m_soundPath2.clear();
    }
}

void ViewerCore::Timer33Timer()
{
    m_timer33.setEnabled(false);
    m_view.HidePhrase(2);
}

// ---------------------------------------------------------------- automatic show

void ViewerCore::SetDisplayTime(int seconds)
{
    if (seconds == m_displayTime)
        return;
    m_displayTime = seconds;
    m_spinHoldsRecordTime = false;
    m_view.DisplayTimeChanged(seconds);
}

void ViewerCore::ShowRecordTime(int seconds)
{
    SetDisplayTime(seconds);
    m_spinHoldsRecordTime = true;
}

void ViewerCore::BitAutoEnter()
{
    // A record's time left in the field by a running or stopped show is not the
    // user's: the user's time stays as taken before.
    if (!m_spinHoldsRecordTime)
        m_lblSpin = QString::number(m_displayTime);
    m_showLastRow = RowCount();
}

void ViewerCore::AutoCommandClick()
{
    if (!m_timer11.Enabled())
        BitAutoEnter();
    mnuAutoClick();
}

void ViewerCore::mnuAutoClick()
{
    if (!HasListedRecords())
        return;
    if (m_view.ListRow() == m_showLastRow && !m_repeat) {
        EndShow();
        return;
    }
    mnuNastepnyClick();
    m_soundSeconds = StrToInt(m_buffer.lblCzas1) + StrToInt(m_buffer.lblCzas2);
    const int spin = StrToInt(m_lblSpin);
    ShowRecordTime(spin > m_soundSeconds ? spin : m_soundSeconds);
    m_timer11.setInterval((m_displayTime + timing::kStepExtraSeconds) * 1000);
    m_timer11.setEnabled(true);
}

void ViewerCore::EndShow()
{
    m_timer11.setEnabled(false);
    m_player->close();
    HideStepWindows();
    m_view.HidePhrase(1);
    // Record 1 becomes the chosen row, not the shown one.
    m_view.SetListRow(1);
    SetDisplayTime(StrToInt(m_lblSpin));
}

void ViewerCore::HideStepWindows()
{
    m_view.ShowPicture(false);
    m_view.HidePhrase(2);
}

void ViewerCore::mnuStopClick()
{
    for (platform::TTimer *t : {&m_timer11, &m_timer22, &m_timer33})
        t->setEnabled(false);
}

void ViewerCore::Timer11Timer()
{
    if (m_view.ListRow() == m_showLastRow && m_repeat) {
        HideStepWindows();
        mnuPierwszyClick();
        return;
    }
    m_timer11.setEnabled(false);
    HideStepWindows();
    platform::Sleep(timing::kStepPauseMs);
    mnuAutoClick();
}

} // namespace viewer

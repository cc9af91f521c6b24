#include "Pliki.h"

#include "Main.h"
#include "Obraz.h"
#include "Unit1.h"
#include "Unit2.h"
#include "ViewerUtil.h"

#include "Application.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "LessonFormat.h"
#include "MemoryStream.h"
#include "ProgramFolder.h"
#include "SQLiteTable3.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QSpinBox>
#include <QCheckBox>
#include <QVBoxLayout>

TFPliki *FPliki = nullptr;

namespace {

const char *const kWarning = "Błąd podczas odczytu bazy danych!";

// Holds a widget's repaints back while it is filled; one repaint follows.
struct UpdatesHeld {
    QWidget *w;
    explicit UpdatesHeld(QWidget *widget) : w(widget) { w->setUpdatesEnabled(false); }
    ~UpdatesHeld() { w->setUpdatesEnabled(true); }
    UpdatesHeld(const UpdatesHeld &) = delete;
    UpdatesHeld &operator=(const UpdatesHeld &) = delete;
};

} // namespace

TFPliki::TFPliki(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FPliki"));
    setWindowTitle(QStringLiteral("Pliki katalogu"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(platform::clSilver));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(384, 417);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    G1 = new TFajny(this);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setContextMenuPolicy(Qt::NoContextMenu);
    G1->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    lay->addWidget(G1);
    G1->OnClick = [this](TStringGrid *) { platform::guarded([this] { G1Click(); }); };
    G1->OnDblClick = [this](TStringGrid *) { platform::guarded([this] { G1DblClick(); }); };
    G1->OnDrawCell = [this](TStringGrid *, int c, int r, const QRect &rect, TGridDrawState) {
        G1DrawCell(c, r, rect);
    };

    MediaPlayer1 = platform::createMediaPlayer();

    for (platform::TTimer *t : {&Timer11, &Timer22, &Timer33})
        t->setEnabled(false);
    Timer11.OnTimer = [this] { platform::guarded([this] { Timer11Timer(); }); };
    Timer22.OnTimer = [this] { platform::guarded([this] { Timer22Timer(); }); };
    Timer33.OnTimer = [this] { platform::guarded([this] { Timer33Timer(); }); };

    if (FMain)
        FMain->AttachPopup(this);
}

TFPliki::~TFPliki()
{
    for (platform::TTimer *t : {&Timer11, &Timer22, &Timer33})
        t->setEnabled(false);
    if (MediaPlayer1)
        MediaPlayer1->close();
    LessonRows.reset();
    LessonDb.reset();
}

void TFPliki::ChooseLesson()
{
    QString start = LessonDir;
    if (!LessonFile.isEmpty())
        start = LessonFile;
    const auto chosen = platform::dialogs().openFile(
        FMain, QStringLiteral("Otwórz"), start,
        platform::qtFilter(QStringLiteral("Pliki bazowe (*.db)|*.db|Dowolne pliki (*.*)|*.*")));
    if (!chosen || chosen->isEmpty())
        return;
    LessonFile = QFileInfo(*chosen).absoluteFilePath();
    LessonDir = viewer::folderOf(LessonFile);
    FMain->lblDir = LessonDir;
    FMain->lblBaza = LessonFile;
    lblBazaClick();
}

void TFPliki::lblBazaClick()
{
    LessonFile = FMain->lblBaza;
    LessonDir = FMain->lblDir;
    LessonRows.reset();
    LessonDb.reset();   // the previous connection closes before the next opens
    auto db = std::make_shared<TSQLiteDatabase>(platform::pathBytes(LessonFile).toStdString());
    // The viewer's only write: a file without the record table gets it. Another
    // program's database is refused with a message and not kept open.
    const bool repaired = lesson::repairIfNeeded(*db);
    LessonDb = db;
    if (repaired)
        return;
    LessonRows = LessonDb->GetTable(lesson::kHasRecordsQuery);
    LessonRows->MoveFirst();
    if (LessonRows->Count() > 0)
        LoadGrid();
    FMain->lblBaza = LessonFile;
    FMain->lblKatalog->setText(viewer::fileNameOf(LessonFile));
    FMain->lblNa_pliku->setText(FMain->LabelCount + QStringLiteral(" na ") + FMain->lblRekord);
}

void TFPliki::SetUpColumns(bool showVariant)
{
    G1->ClearAllRows();
    G1->setFixedRows(1);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setColCount(9);
    static const int widths[9] = {30, 0, 40, 140, 130, 110, 110, 20, 20};
    const QString headers[9] = {
        QStringLiteral("Nr"),
        QStringLiteral("ID"),
        QStringLiteral("  Lp."),
        showVariant ? QStringLiteral("    Fraza pierwsza") : QStringLiteral("   Fraza pierwsza"),
        showVariant ? QStringLiteral("     Fraza druga") : QStringLiteral("    Fraza druga"),
        QStringLiteral(" Plik dźwiękowy 1"),
        QStringLiteral(" Plik dźwiękowy 2"),
        QStringLiteral("zn1"),
        QStringLiteral("zn2")};
    for (int c = 0; c < 9; ++c) {
        G1->setCells(c, 0, headers[c]);
        G1->setColWidths(c, widths[c]);
    }
    G1->HideColumns(5, 8);
}

void TFPliki::LoadGrid()
{
    try {
        SetUpColumns(false);
        LessonRows = LessonDb ? LessonDb->GetTable(lesson::kListQuery) : nullptr;
        if (!LessonRows)
            throw std::runtime_error("no lesson");
        LessonRows->MoveFirst();
        FMain->edID2 = platform::fromAnsi(LessonRows->FieldByName("ID2"));
        FMain->edkod1 = platform::fromAnsi(LessonRows->FieldByName("kod1"));
        FMain->edkod2 = platform::fromAnsi(LessonRows->FieldByName("kod2"));
        FMain->edlekcja = platform::fromAnsi(LessonRows->FieldByName("lekcja"));
        FMain->lblLekcja->setText(FMain->edlekcja);
        const int count = LessonRows->RowCount();
        FMain->LabelCount = QString::number(count);
        G1->setRowCount(count + 1);
        if (G1->RowCount() > 1 && !isVisible())
            show();
        G1->setSortOnClick(false);
        static const char *const names[8] = {"ID", "lp", "werset1", "werset2",
                                             "muzyk1", "muzyk2", "znak1", "znak2"};
        // Reading by name is reading the named column: look each name up once.
        int index[8];
        for (int c = 0; c < 8; ++c)
            index[c] = LessonRows->FieldIndex(names[c]);
        {
            const UpdatesHeld held(G1);
            // Marks and sound names repeat down a column: a cell equal to the one above
            // shares its text instead of converting and storing the same bytes again.
            std::string above[8];
            QString aboveText[8];
            int row = 1;
            while (!LessonRows->EOF_()) {
                G1->setCells(0, row, QString::number(row));
                for (int c = 0; c < 8; ++c) {
                    std::string bytes = LessonRows->Fields(std::uint32_t(index[c]));
                    if (row == 1 || bytes != above[c]) {
                        aboveText[c] = platform::fromAnsi(bytes);
                        above[c] = std::move(bytes);
                    }
                    G1->setCells(c + 1, row, aboveText[c]);
                }
                LessonRows->Next();
                ++row;
            }
        }
        G1->viewport()->update();
    } catch (const std::exception &) {
        platform::dialogs().message(this, platform::MsgKind::Warning, QStringLiteral("Orlik"),
                                    QString::fromUtf8(kWarning), platform::MsgButtons::Ok);
        G1->HideColumns(5, 8);
    }
}

void TFPliki::SelectCurrentRow()
{
    FMain->lblRekord = QString::number(CurrentRow);
    G1->setSelection(TGridRect{2, CurrentRow, 6, CurrentRow});
}

void TFPliki::G1Click()
{
    Timer11.setEnabled(false);
    FMain->SpinEdit1->setValue(viewer::StrToInt(FMain->lblSpin));
    // Any cell of a data row chooses that row: empty sound and mark cells are common.
    if (G1->Cells(1, G1->Row()).isEmpty())
        return;
    CurrentRow = G1->Row();
    FMain->edID = G1->Cells(1, CurrentRow);
    FMain->lblRekord = QString::number(CurrentRow);
    FMain->lblNa_pliku->setText(FMain->LabelCount + QStringLiteral(" na ") + FMain->lblRekord);
}

void TFPliki::G1DblClick()
{
    if (!G1->Cells(1, G1->Row()).isEmpty())
        FMain->mnuEdytujClick();
}

void TFPliki::G1DrawCell(int col, int row, const QRect &rect)
{
    if (col <= 0 || row <= 0)
        return;
    QPainter *p = G1->Canvas();
    if (!p)
        return;
    const QColor fill = col == 2 ? QColor(0, 255, 0) : p->brush().color();
    p->fillRect(rect, fill);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, G1->Cells(col, row));
}

void TFPliki::LoadRecord()
{
    TFMain &m = *FMain;
    ISQLiteTable &t = *LessonRows;
    m.edID = QString::number(t.FieldAsInteger(t.FieldIndex("ID")));
    auto text = [&t](const char *name) { return platform::fromAnsi(t.FieldAsString(t.FieldIndex(name))); };
    m.edlp = text("lp");
    m.setMemo1(text("werset1"));
    m.setMemo2(text("werset2"));
    m.setEdmuzyk1(text("muzyk1"));
    m.setEdmuzyk2(text("muzyk2"));
    m.edznak1 = text("znak1");
    m.edznak2 = text("znak2");
    const int pic = t.FieldIndex("picture");
    if (t.FieldIsNull(pic))
        return;
    try {
        TMemoryStream *blob = t.FieldAsBlob(pic);
        blob->SetPosition(0);
        const std::string &bytes = blob->Data();
        FObraz->SetPicture(platform::decodeJpeg(
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))));
        const int visible = G1->VisibleRowCount();
        if (visible < CurrentRow)
            G1->setTopRow(CurrentRow - visible + 1);
        else if (G1->RowCount() > 1)
            G1->setTopRow(1);
    } catch (...) {
        PresentRecord();
        throw;
    }
    PresentRecord();
}

void TFPliki::PresentRecord()
{
    TFMain &m = *FMain;
    const int half = viewer::StrToInt(m.lblSpin) / 2;
    const bool swap = m.CheckTyl->isChecked();
    const QString &name1 = swap ? m.edmuzyk2() : m.edmuzyk1();
    const QString &name2 = swap ? m.edmuzyk1() : m.edmuzyk2();
    SoundPath1 = platform::resolveSoundFile(m.lblDir, name1);
    SoundPath2 = platform::resolveSoundFile(m.lblDir, name2);
    WindowText1 = swap ? m.Memo2() : m.Memo1();
    WindowText2 = swap ? m.Memo1() : m.Memo2();
    const int c1 = viewer::StrToInt(swap ? m.lblCzas2 : m.lblCzas1);
    const int c2 = viewer::StrToInt(swap ? m.lblCzas1 : m.lblCzas2);
    PhraseTime1 = std::max(c1, half);
    PhraseTime2 = std::max(c2, half);
    if (FObraz->HasPicture()) {
        FObraz->show();
        FObraz->raise();
    } else {
        FObraz->hide();
    }
    ShowFirstPhrase();
}

void TFPliki::ShowFirstPhrase()
{
    Form1->Present(WindowText1);
    if (!SoundPath1.isEmpty() && QFileInfo::exists(SoundPath1)) {
        MediaPlayer1->setFileName(SoundPath1);
        MediaPlayer1->open();
        MediaPlayer1->play();
        Timer22.setInterval(PhraseTime1 * 1000 + 200);
        Timer22.setEnabled(true);
    } else {
        Timer22.setInterval(PhraseTime1 * 1000 + 100);
        Timer22.setEnabled(true);
        MediaPlayer1->setFileName(QString());
        SoundPath1.clear();
    }
}

void TFPliki::Timer22Timer()
{
    Timer22.setEnabled(false);
    Timer33.setInterval(PhraseTime2 * 1000 + 100);
    Form1->hide();
    ShowSecondPhrase();
}

void TFPliki::ShowSecondPhrase()
{
    Form2->Present(WindowText2);
    if (!SoundPath2.isEmpty() && QFileInfo::exists(SoundPath2)) {
        MediaPlayer1->setFileName(SoundPath2);
        MediaPlayer1->open();
        MediaPlayer1->play();
        Timer33.setEnabled(true);
    } else {
        Timer33.setEnabled(true);
        MediaPlayer1->setFileName(QString());
        SoundPath2.clear();
    }
}

void TFPliki::Timer33Timer()
{
    Timer33.setEnabled(false);
    Form2->hide();
}

void TFPliki::Timer11Timer()
{
    TFMain &m = *FMain;
    if (G1->Row() == m.ShowLastRow && m.CheckRepetuj->isChecked()) {
        FObraz->hide();
        Form2->hide();
        m.mnuPierwszyClick();
        return;
    }
    Timer11.setEnabled(false);
    FObraz->hide();
    Form2->hide();
    platform::Sleep(200);
    m.mnuAutoClick();
}

void TFPliki::FormShow()
{
    LessonDir = platform::programFolder();
    SetUpColumns(true);
    if (FMain) {
        const QRect g = FMain->frameGeometry();
        move(g.x() + g.width() - frameGeometry().width() - 12,
             g.y() + g.height() - frameGeometry().height() - 60);
    }
}

void TFPliki::FormClose()
{
    MediaPlayer1->close();
}

void TFPliki::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TFPliki::closeEvent(QCloseEvent *e)
{
    platform::guarded([this] { FormClose(); });
    QWidget::closeEvent(e);
}

void TFPliki::contextMenuEvent(QContextMenuEvent *e)
{
    if (FMain && FMain->PopupMenu1)
        FMain->PopupMenu1->popup(e->globalPos());
}

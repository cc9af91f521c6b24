/*
 * Main window of the lesson viewer: it builds its panels and menus, keeps the bottom panel's
 * password, display time, reverse and repeat settings in step with the ViewerCore, and passes
 * record and show commands to the core or to the file list window. Colours, high contrast, window
 * places and the last lesson are read from and written to an ini file through a shared layout
 * object. The constructor builds panels, then menus, then runs FormCreate, which connects the core
 * before reading settings so that the values read reach the core. The first show that is not
 * spontaneous queues the opening of the last lesson behind the window's first exposure. Closing
 * deletes the picture, phrase and list windows and shuts the core down. Study and progress
 * commands open a progress store and hand the lesson read from the core to their own windows.
 */
#include "Main.h"

#include "Nauka.h"
#include "Postepy.h"
#include "Obraz.h"
#include "Fajny.h"
#include "Pliki.h"
#include "Unit1.h"
#include "Unit2.h"
#include "NumberText.h"
#include "StudyCore.h"
#include "ViewerCore.h"

#include "Access.h"
#include "Application.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "Guarded.h"
#include "MediaPlayer.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "help.h"

#include "Clock.h"
#include "Stats.h"
#include "Store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QWindow>

// A global handle on the main window; the destructor clears it only while it still points at this
// window.
TFMain *FMain = nullptr;

// A frameless top-level window. Panels must exist before the menus, and both before FormCreate,
// which uses edHaslo, SpinEdit1, the checkboxes and mnuWysokiKontrast.
TFMain::TFMain(viewer::ViewerCore &core)
    : QMainWindow(nullptr, Qt::Window | Qt::FramelessWindowHint), FCore(core)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Orlik wer. 1.0"));
    platform::installFocusFrame();
    BuildPanels();
    BuildMenus();
    FormCreate();
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
}

// The bottom panel's settings of the show and the password belong to the core.
void TFMain::ConnectCore()
{
    // Each setting is pushed to the core once with the widget's current value, then kept in step
    // by a signal. Because FormCreate calls this before ReadSettings, the values read later from
    // the ini file reach the core through these connections.
    FCore.Buffer().Password = edHaslo->text();
    connect(edHaslo, &QLineEdit::textChanged, this,
            [this](const QString &t) { FCore.Buffer().Password = t; });
    FCore.SetDisplayTime(SpinEdit1->value());
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { FCore.SetDisplayTime(v); });
    FCore.SetReversed(CheckTyl->isChecked());
    connect(CheckTyl, &QCheckBox::toggled, this, [this](bool on) { FCore.SetReversed(on); });
    FCore.SetRepeat(CheckRepetuj->isChecked());
    connect(CheckRepetuj, &QCheckBox::toggled, this, [this](bool on) { FCore.SetRepeat(on); });
}

bool TFMain::eventFilter(QObject *o, QEvent *e)
{
    if (o == SB1 && e->type() == QEvent::KeyPress) {
        // Right, Up and Page Up make it louder (a scroll bar's own keys run the other way).
        const auto *k = static_cast<QKeyEvent *>(e);
        // A page step is a tenth of the bar's range; with a range of 0..99 that is (99 - 0 + 1) /
        // 10 = 10.
        const int page = (SB1->maximum() - SB1->minimum() + 1) / 10;
        int step = 0;
        switch (k->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            step = SB1->singleStep();
            break;
        case Qt::Key_Left:
        case Qt::Key_Down:
            step = -SB1->singleStep();
            break;
        case Qt::Key_PageUp:
            step = page;
            break;
        case Qt::Key_PageDown:
            step = -page;
            break;
        default:
            break;
        }
        if (step != 0) {
            // Returning true consumes the key, so the scroll bar's own handling, which runs the
            // other way, never sees it.
            SB1->setValue(SB1->value() + step);
            return true;
        }
    }
    if (o == BitAuto && e->type() == QEvent::FocusIn) {
        // Only the user moving to the button prepares the show; a window manager hands
        // the focus back whenever the main window is reactivated, which every step of
        // a show does.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
            platform::guarded([this] { BitAutoEnter(); });
    }
    // Acts once: QueueLastLesson clears the pending flag, so later exposures of the window do
    // nothing here.
    if (FLastLessonPending && o == windowHandle() && e->type() == QEvent::Expose
        && windowHandle()->isExposed())
        QueueLastLesson();
    // The commands' keys win over the editing keys of the panels' fields: Ctrl+A
    // starts the show and Ctrl+X ends the program also while the display time or
    // the password has the focus.
    if (e->type() == QEvent::ShortcutOverride && o != BitAuto) {
        // Filtering the override keeps the focused field from claiming the key, so the matching
        // QAction's shortcut fires. Only each action's primary shortcut is compared, and BitAuto
        // is left out of this check.
        const QKeySequence pressed(static_cast<QKeyEvent *>(e)->keyCombination());
        for (QAction *a : findChildren<QAction *>())
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
                return true;
    }
    // All other events go on to the base class.
    return QMainWindow::eventFilter(o, e);
}

// ---------------------------------------------------------------- colours

void TFMain::setPnlAutorFontColor(platform::TColor c)
{
    // The author panel's caption colour is stored and then painted by ApplyColors.
    FAutorFontColor = c;
    ApplyColors();
}

namespace {
// The strong pairs: white captions on black panels (21:1).
const QColor kHighContrastPanel(0, 0, 0);
const QColor kHighContrastCaption(255, 255, 255);
// The ini section and key of the high-contrast setting; ReadSettings reads them and
// mnuWysokiKontrastClick writes them.
const QString kAccessSection = QStringLiteral("Dostepnosc");
const QString kHighContrastKey = QStringLiteral("WysokiKontrast");
} // namespace

// The window and Panel1 always take the screen colour; the bottom and author panels turn black
// only under high contrast. Auto-fill is switched on so the Window role is actually painted, and
// any widget pointer still null is skipped.
void TFMain::ApplyColors()
{
    const QColor back = platform::toQColor(FColor);
    for (QWidget *w : {static_cast<QWidget *>(this), Panel1, static_cast<QWidget *>(pnlDolny),
                       static_cast<QWidget *>(pnlAutor)}) {
        if (!w)
            continue;
        QPalette p = w->palette();
        const bool panel = w == pnlDolny || w == pnlAutor;
        p.setColor(QPalette::Window, FHighContrast && panel ? kHighContrastPanel : back);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The panels' font colour is for their captions only: set on a panel it would
    // reach the arrows of the spin box and the volume bar as well.
    auto colourCaptions = [this](QWidget *panel, platform::TColor colour) {
        if (!panel)
            return;
        // Only labels and checkboxes that are direct children of the panel get the caption colour;
        // captions nested deeper keep their own palette.
        for (QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QLabel *>(w) && !qobject_cast<QCheckBox *>(w))
                continue;
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText,
                       FHighContrast ? kHighContrastCaption : platform::toQColor(colour));
            w->setPalette(p);
        }
    };
    colourCaptions(pnlDolny, FDolnyFontColor);
    colourCaptions(pnlAutor, FAutorFontColor);
    update();
}

// ---------------------------------------------------------------- start, show, close

void TFMain::FormCreate()
{
    // The password starts visible, and FHasloMasked is kept in step with the echo mode so
    // CheckHasloClick can toggle between them.
    edHaslo->setEchoMode(QLineEdit::Normal);
    FHasloMasked = false;
    pnlAutor->hide();
    // Paints the built-in colours first; ReadSettings repaints after reading the file.
    ApplyColors();
    ConnectCore();
    FSettingsFile = platform::settingsFile(QStringLiteral("Orlik.ini"),
                                            QStringLiteral("lekcja/angielski.db"));
    // Without a settings file, the widgets and fields keep their built-in values.
    if (QFileInfo::exists(FSettingsFile))
        ReadSettings();
    // Browsing by hand before any show uses the user's time, not the designed one.
    FCore.setLblSpin(QString::number(SpinEdit1->value()));
}

void TFMain::FormShow()
{
    // On every show the author panel takes the bottom panel's font colour.
    setPnlAutorFontColor(FDolnyFontColor);
    FLastLessonPending = true;
    // The filter on the QWindow lets eventFilter see Expose; if the window is already exposed, the
    // lesson is queued at once instead.
    windowHandle()->installEventFilter(this);
    if (windowHandle()->isExposed())
        QueueLastLesson();
}

void TFMain::QueueLastLesson()
{
    // Queued behind the exposure, which paints the window first.
    FLastLessonPending = false;
    QMetaObject::invokeMethod(
        this, [this] { platform::guarded([this] { OpenLastLesson(); }); }, Qt::QueuedConnection);
}

void TFMain::OpenLastLesson()
{
    viewer::RecordBuffer &b = FCore.Buffer();
    // Only an existing file is opened. lblDir becomes its folder, and the core is asked to open it
    // only while the list window exists.
    if (!b.lblBaza.isEmpty() && QFileInfo(b.lblBaza).isFile()) {
        b.lblDir = viewer::folderOf(QFileInfo(b.lblBaza).absoluteFilePath());
        if (FPliki)
            FCore.lblBazaClick();
    }
}

void TFMain::FormClose()
{
    // Each window is deleted and its pointer nulled, so later checks such as the FPliki test in
    // SetHighContrast see that no window is there. The core shuts down last.
    delete FObraz;
    FObraz = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete FPliki;
    FPliki = nullptr;
    FCore.Shutdown();
}

void TFMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Spontaneous shows (sent by the window system, e.g. on un-minimising) are skipped; only the
    // program's own show() runs FormShow.
    if (!e->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TFMain::closeEvent(QCloseEvent *e)
{
    // The windows are released before the base class handles the close.
    FormClose();
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- settings file

void TFMain::ReadSettings()
{
    // The destructor runs ApplyColors on every way out of ReadSettings, including an exception
    // from an ini read, so whatever colours were read get painted.
    struct Repaint {
        TFMain *w;
        ~Repaint() { w->ApplyColors(); }
    } repaintAfter{this};
    platform::TIniFile ini(FSettingsFile);
    FLayout.Read(ini);
    const QString plansza = QStringLiteral("Plansza"), plik = QStringLiteral("Plik");
    // The current values serve as defaults, so a missing key keeps what the window already has.
    FColor = ini.ReadInteger(plansza, QStringLiteral("Kolor"), FColor);
    FDolnyFontColor = ini.ReadInteger(plansza, QStringLiteral("Litery"), FDolnyFontColor);
    viewer::RecordBuffer &b = FCore.Buffer();
    b.lblBaza = ini.ReadString(plik, QStringLiteral("Nazwa"), b.lblBaza);
    CheckRepetuj->setChecked(ini.ReadBool(plik, QStringLiteral("Repetuj"), false));
    CheckTyl->setChecked(ini.ReadBool(plik, QStringLiteral("Od_Tylu"), false));
    // Changing the spin box emits valueChanged, and the connection from ConnectCore carries the
    // new time to the core.
    SpinEdit1->setValue(ini.ReadInteger(plik, QStringLiteral("Spin"), SpinEdit1->value()));
    FHighContrast = ini.ReadBool(kAccessSection, kHighContrastKey, false);
    // Only the flag and the menu check are set here; the colours are painted by the Repaint guard
    // as ReadSettings returns.
    mnuWysokiKontrast->setChecked(FHighContrast);
}

void TFMain::WriteSettings()
{
    platform::TIniFile ini(FSettingsFile);
    // One write of the whole file: a cut or a kill during the save leaves the old file
    // or the new one, never a file with some keys.
    ini.BeginUpdate();
    FLayout.Write(ini);
    const QString plansza = QStringLiteral("Plansza"), plik = QStringLiteral("Plik");
    ini.WriteInteger(plansza, QStringLiteral("Kolor"), FColor);
    ini.WriteInteger(plansza, QStringLiteral("Litery"), FDolnyFontColor);
    ini.WriteString(plik, QStringLiteral("Nazwa"), FCore.Buffer().lblBaza);
    ini.WriteBool(plik, QStringLiteral("Repetuj"), CheckRepetuj->isChecked());
    ini.WriteBool(plik, QStringLiteral("Od_Tylu"), CheckTyl->isChecked());
    ini.WriteInteger(plik, QStringLiteral("Spin"), SpinEdit1->value());
    // The high-contrast key is not part of this batch; mnuWysokiKontrastClick writes it on its
    // own.
    ini.EndUpdate();
}

// ---------------------------------------------------------------- what the core shows

void TFMain::ShowLessonTitle(const QString &title) { lblLekcja->setText(title); }
void TFMain::ShowLessonName(const QString &fileName) { lblKatalog->setText(fileName); }
void TFMain::ShowRowCounter(const QString &text) { lblNa_pliku->setText(text); }
// The spin box's signal passes the value back to the core when it changes; an unchanged value
// emits nothing.
void TFMain::ShowDisplayTime(int seconds) { SpinEdit1->setValue(seconds); }

// ---------------------------------------------------------------- record commands

void TFMain::mnuBazaClick()
{
    // A sitting reads its records from the open lesson: another lesson waits for its end.
    if (FNauka && FNauka->isVisible()) {
        platform::showWarning(FNauka, QStringLiteral("Trwa nauka. Zakończ ją (Esc w oknie „Nauka”), "
                                                     "zanim otworzysz inną lekcję."));
        // The study window is brought to the front so the user can end the sitting there.
        FNauka->raise();
        FNauka->activateWindow();
        return;
    }
    FPliki->ChooseLesson();
}
void TFMain::mnuEdytujClick() { FCore.mnuEdytujClick(); }
void TFMain::mnuPierwszyClick() { FCore.mnuPierwszyClick(); }
void TFMain::mnuPoprzedniClick() { FCore.mnuPoprzedniClick(); }
void TFMain::mnuNastepnyClick() { FCore.mnuNastepnyClick(); }
void TFMain::mnuOstatniClick() { FCore.mnuOstatniClick(); }
void TFMain::BitAutoEnter() { FCore.BitAutoEnter(); }
void TFMain::mnuAutoClick() { FCore.mnuAutoClick(); }
void TFMain::AutoCommandClick() { FCore.AutoCommandClick(); }
void TFMain::mnuStopClick() { FCore.mnuStopClick(); }
// The find dialogs get the "find next" action as well as the window.
void TFMain::mnuFindClick() { FPliki->Find(this, mnuFind_Nast); }
void TFMain::mnuFind_NastClick() { FPliki->FindNext(this, mnuFind_Nast); }
void TFMain::mnuUkryj1Click() { FPliki->ToggleShown(); }

void TFMain::mnuListaClick()
{
    QWidget *active = QApplication::activeWindow();
    if (active == FPliki) {
        // Acts as a toggle: from the list, focus goes back to the window that was active before
        // it, or to the main window if that one is gone.
        QWidget *back = FBeforeList ? FBeforeList.data() : this;
        back->raise();
        back->activateWindow();
        return;
    }
    if (!FCore.HasLesson())
        return;
    // The active window is remembered so the next call can return to it.
    FBeforeList = active ? active : this;
    FPliki->ShowIfHidden();
    if (!FPliki->isVisible())
        return;   // an empty list: nothing to go to
    FPliki->raise();
    FPliki->activateWindow();
    FPliki->Grid()->setFocus();
}

// ---------------------------------------------------------------- looks and layout

void TFMain::mnuKolor_EkranuClick()
{
    // A cancelled dialog gives no value and changes nothing.
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(FColor));
    if (!c)
        return;
    FColor = platform::fromQColor(*c);
    ApplyColors();
}

void TFMain::mnuLiteryClick()
{
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(FDolnyFontColor));
    if (!c)
        return;
    FDolnyFontColor = platform::fromQColor(*c);
    // The bottom panel's font colour also becomes the author panel's.
    FAutorFontColor = FDolnyFontColor;
    ApplyColors();
}

TPhraseWindow *TFMain::PhraseWindow(int window)
{
    // Window 1 is Form1; any other number, 0 or 3 included, gives Form2.
    return window == 1 ? static_cast<TPhraseWindow *>(Form1) : Form2;
}

void TFMain::ChooseWindowColor(int window)
{
    TPanelLook &look = FLayout.Okno(window).Look;
    const auto c = platform::dialogs().chooseColor(this, platform::toQColor(look.Color));
    if (!c)
        return;
    look.Color = platform::fromQColor(*c);
    // The colour is kept in the layout for WriteSettings and applied to the window's label at
    // once.
    PhraseWindow(window)->SetLabelColor(look.Color);
}

// The font of a phrase window has a colour as well; the font dialog has none, so the
// colour dialog follows it. Cancelling the colour keeps the colour, not the font.
void TFMain::ChooseWindowFont(int window)
{
    TPanelLook &look = FLayout.Okno(window).Look;
    const auto f = platform::chooseFontKeepingName(this, look.Font);
    if (!f)
        return;
    look.Font = *f;
    if (const auto c = platform::dialogs().chooseColor(this, platform::toQColor(look.FontColor)))
        look.FontColor = platform::fromQColor(*c);
    PhraseWindow(window)->SetLabelFont(look.Font, look.FontColor);
}

void TFMain::mnuUstaw_oknaClick()
{
    const viewer::RecordBuffer &b = FCore.Buffer();
    // Only acts when both phrases of the current record have text; the picture window is shown if
    // it is hidden.
    if (b.Memo1().isEmpty() || b.Memo2().isEmpty())
        return;
    if (!FObraz->isVisible())
        FObraz->show();
    const QString *memo[2] = {&b.Memo1(), &b.Memo2()};
    for (int n = 1; n <= 2; ++n) {
        const QString &text = FCore.WindowText(n);
        // A hidden phrase window is presented with the core's text for it, or with the record's
        // memo when that text is empty; visible windows stay as they are.
        if (!PhraseWindow(n)->isVisible())
            PhraseWindow(n)->Present(text.isEmpty() ? *memo[n - 1] : text);
    }
}

// A window never shown this run has no place of its own yet: its layout stays.
void TFMain::KeepWindowPlaces()
{
    // Places are stored as strings in the layout.
    if (FObraz->EverShown()) {
        FLayout.lblTopObraz = QString::number(FObraz->y());
        FLayout.lblLewoObraz = QString::number(FObraz->x());
    }
    for (int n = 1; n <= 2; ++n) {
        const TPhraseWindow *w = PhraseWindow(n);
        PhraseWindowLayout &l = FLayout.Okno(n);
        if (w->EverShown()) {
            l.Lewa = QString::number(w->x());
            l.Top = QString::number(w->y());
            l.Szer = QString::number(w->width());
            l.Wys = QString::number(w->height());
        }
        // The look is copied from every phrase window, shown or not, so colour and font choices
        // are always saved.
        l.Look = {w->LabelColor(), w->LabelFont(), w->LabelFontColor()};
    }
}

void TFMain::mnuUkryj_oknaClick()
{
    for (QWidget *w : {static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)})
        if (w->isVisible())
            w->hide();
    // The places are read after hiding, from the positions the windows last had, and then the
    // whole settings file is written.
    KeepWindowPlaces();
    WriteSettings();
}

// ---------------------------------------------------------------- help and the rest

void TFMain::mnuFAQClick()
{
    ShowHelp(QStringLiteral("Orlik.rtf"), this);
}

QString TFMain::AuthorMessage()
{
    // Names the help file and gives the program folder with native separators.
    return QStringLiteral("Orlik wer. 1.0 – przeglądarka lekcji językowych.\n"
                          "Wskazówki dla obsługi programu (F1) są w pliku Orlik.rtf "
                          "w folderze programu:\n")
           + QDir::toNativeSeparators(platform::programFolder());
}

void TFMain::mnuAutorClick()
{
    platform::showInfo(this, AuthorMessage());
}

void TFMain::mnuKoniecClick()
{
    // close() sends closeEvent, which runs FormClose.
    close();
}

void TFMain::CheckHasloClick()
{
    FHasloMasked = !FHasloMasked;
    // Flips between a masked and a visible password on each click.
    edHaslo->setEchoMode(FHasloMasked ? QLineEdit::Password : QLineEdit::Normal);
}

void TFMain::BitAutoraClick()
{
    // Each click toggles whether the author panel is shown.
    pnlAutor->setHidden(!pnlAutor->isHidden());
}

void TFMain::SetHighContrast(bool on)
{
    FHighContrast = on;
    mnuWysokiKontrast->setChecked(on);
    ApplyColors();
    // The list window follows the contrast setting only while it exists.
    if (FPliki)
        FPliki->SetHighContrast(on);
}

void TFMain::mnuWysokiKontrastClick()
{
    // The menu item's check state has already changed on click, so it gives the new state. Only
    // this one key is written, straight away, without rewriting the rest of the settings.
    SetHighContrast(mnuWysokiKontrast->isChecked());
    platform::TIniFile(FSettingsFile).WriteBool(kAccessSection, kHighContrastKey, FHighContrast);
}

void TFMain::SB1Change()
{
    const auto pos = static_cast<unsigned short>(SB1->value());
    // The same level goes to the left and the right channel.
    platform::volume().SetWaveVolume(pos, pos);
}

// ---------------------------------------------------------------- study mode

TFNauka *TFMain::StudyWindow() const { return FNauka.data(); }

std::unique_ptr<study::ProgressStore> TFMain::OpenProgressStore(QString &notice)
{
    using study::StoreError;
    const QString path = study::defaultStorePath();
    try {
        try {
            // Falls back in two ways. A read-only file that exists is opened read-only. A damaged
            // file is moved aside and a new store started, after the user agrees. Any other store
            // error is rethrown to the outer handler, which also catches errors raised by the
            // fallbacks, shows the message and returns nullptr.
            return std::make_unique<study::ProgressStore>(path);
        } catch (const StoreError &e) {
            // A file that cannot be written is studied anyway: the core says grades last
            // only the sitting.
            if (e.kind() == StoreError::Kind::ReadOnly && QFileInfo::exists(path))
                return std::make_unique<study::ProgressStore>(path, study::ProgressStore::Mode::ReadOnly);
            if (e.kind() != StoreError::Kind::Damaged)
                throw;
            const QString question =
                QStringLiteral("Plik postępów „%1” jest uszkodzony. Odłożyć go (zostanie zachowany obok, pod "
                               "nazwą „%2.uszkodzony-” z datą i godziną) i zacząć nowy?")
                    .arg(QDir::toNativeSeparators(path), QFileInfo(path).fileName());
            if (platform::ask(this, question, platform::MsgButtons::YesNo) != platform::MsgResult::Yes)
                return nullptr;
            const QString aside = study::moveAside(path);
            auto store = std::make_unique<study::ProgressStore>(path);
            // The notice goes back through the out parameter so the study window can show it once
            // it exists.
            notice = QStringLiteral("Uszkodzony plik postępów zachowano jako „%1”. Postępy zapisują się od nowa w „%2”.")
                         .arg(QDir::toNativeSeparators(aside), QDir::toNativeSeparators(path));
            return store;
        }
    } catch (const StoreError &e) {
        platform::showError(this, e.message());
        return nullptr;
    }
}

void TFMain::StepAsideForStudy()
{
    // Cleared first, so only the windows hidden for this sitting come back.
    FAfterStudy.clear();
    auto aside = [this](auto *window) {
        if (!window || !window->isVisible())
            return;
        window->hide();
        // QPointer makes a window deleted during the sitting simply be skipped on the way back.
        FAfterStudy.push_back([w = QPointer(window)] {
            if (w)
                w->ShowAgain();
        });
    };
    aside(FPliki);
    aside(FObraz);
    aside(Form1);
    aside(Form2);
}

void TFMain::ComeBackAfterStudy()
{
    // The list is moved out before any window is shown, so work started by a ShowAgain cannot
    // change the list while it is being walked; clear() leaves the member in a known empty state.
    const auto back = std::move(FAfterStudy);
    FAfterStudy.clear();
    for (const auto &show : back)
        show();
}

void TFMain::mnuUczClick()
{
    // A study window that was closed is on its way out: a new sitting gets a new one.
    if (FNauka && FNauka->isVisible()) {
        FNauka->raise();
        FNauka->activateWindow();
        return;
    }
    if (!FCore.HasLesson()) {
        platform::showWarning(this, QStringLiteral("Nauka potrzebuje otwartej lekcji. "
                                                   "Otwórz ją poleceniem „Baza” (Ctrl+D)."));
        return;
    }
    viewer::StudyLesson lesson;
    try {
        lesson = viewer::readStudyLesson(FCore);
    } catch (const std::exception &e) {
        platform::showWarning(this, QStringLiteral("Nie można odczytać lekcji do nauki. Otwórz ją "
                                                   "jeszcze raz poleceniem „Baza”.\n")
                                        + QString::fromUtf8(e.what()));
        return;
    }
    // A lesson with no records to study starts no sitting and opens no store.
    if (lesson.order.empty()) {
        platform::showInfo(this, QStringLiteral("Ta lekcja nie ma rekordów do nauki."));
        return;
    }
    QString notice;
    std::unique_ptr<study::ProgressStore> store = OpenProgressStore(notice);
    if (!store)
        return;
    try {
        // The study takes the one sound player: a running show stops.
        FCore.mnuStopClick();
        FNauka = new TFNauka(FCore, std::move(store), std::move(lesson), this);
    } catch (const study::StoreError &e) {
        platform::showError(this, e.message());
        return;
    } catch (const std::exception &e) {
        platform::reportException(e);
        return;
    }
    // The notice about a damaged progress file is shown inside the new study window.
    if (!notice.isEmpty())
        FNauka->Notice(notice);
    // When the study window reports that it closed, the windows hidden for it are shown again.
    connect(FNauka, &TFNauka::Closed, this, [this] { ComeBackAfterStudy(); });
    // Windows are hidden only after the study window was built, so a failure while building it
    // leaves them as they were.
    StepAsideForStudy();
    FNauka->show();
    FNauka->raise();
    FNauka->activateWindow();
}

void TFMain::mnuPostepyClick()
{
    if (!FCore.HasLesson()) {
        platform::showWarning(this, QStringLiteral("Postępy dotyczą otwartej lekcji. "
                                                   "Otwórz ją poleceniem „Baza” (Ctrl+D)."));
        return;
    }
    viewer::StudyLesson lesson;
    std::unique_ptr<study::ProgressStore> store;
    std::int64_t lessonId = 0;
    try {
        lesson = viewer::readStudyLesson(FCore);
        const QString file = study::defaultStorePath();
        // Without a progress file there is no store and lessonId stays 0, and the statistics are
        // computed with a null store.
        if (QFileInfo::exists(file)) {
            store = std::make_unique<study::ProgressStore>(file, study::ProgressStore::Mode::ReadOnly);
            lessonId = store->openLesson(lesson.lookup, false).id;
        }
    } catch (const study::StoreError &e) {
        platform::showError(this, e.message());
        return;
    } catch (const std::exception &e) {
        platform::showWarning(this, QStringLiteral("Nie można odczytać lekcji. Otwórz ją jeszcze raz "
                                                   "poleceniem „Baza”.\n")
                                        + QString::fromUtf8(e.what()));
        return;
    }
    // The day is taken once, so the statistics and the dialog use the same day.
    const int today = study::today();
    study::Stats stats;
    try {
        stats = study::computeStats(store.get(), lessonId, lesson.order, today);
    } catch (const study::StoreError &e) {
        platform::showError(this, e.message());
        return;
    }
    TFPostepy dialog(lesson.title, stats, today, this);
    // The dialog lives on the stack and is shown modally until the user closes it.
    platform::execModal(&dialog);
}

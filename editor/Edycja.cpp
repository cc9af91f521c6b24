#include "Edycja.h"
#include "EdycjaConveniences.h"

#include "Application.h"
#include "Dialogs.h"
#include "Durable.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "ListLook.h"
#include "LessonCopy.h"
#include "PhraseCipher.h"
#include "PhraseCodec.h"
#include "PlaceholderJpeg.h"
#include "ProgramFolder.h"
#include "ScreenFit.h"
#include "TextCodec.h"
#include "asfind.h"
#include "help.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

TFEdycja *FEdycja = nullptr;

namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString fromBytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// ---------------------------------------------------------------- window

// An ordinary top-level window: a tool window would be left out of the task bar and
// the window switcher, and the program's only window could get lost behind others.
TFEdycja::TFEdycja(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FEdycja"));
    FEdycja = this;
    BuildWindow();
    BuildMenu();
    FConv = std::make_unique<Conveniences>(*this);
    FConv->Build();
    FormCreate();
    FSession.SetView(this);
    qApp->installEventFilter(this);
}

TFEdycja::~TFEdycja()
{
    FSession.SetView(nullptr);
    if (qApp)
        qApp->removeEventFilter(this);
    if (FEdycja == this)
        FEdycja = nullptr;
}

void TFEdycja::FormCreate()
{
    SetEditingLocked(FSession.Locked());
    edSerial->setText(QString::fromUtf8(DefaultLessonKey()));
    FLastFolder = withSeparator(platform::programFolder());
    UpdateLessonCommands();
}

void TFEdycja::FormShow()
{
    SetupColumns();
    G1->setRowCount(2);
}

void TFEdycja::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!FShownOnce) {
        FShownOnce = true;
        PlaceOnScreen();
        FormShow();
        // The work starts in the first field: the author code that unlocks editing.
        edautor->setFocus(Qt::OtherFocusReason);
    }
}

// The frame, title bar included, goes in the middle of the screen's free area, never
// above or left of it. Placing the inside there instead would let a window manager put
// the title bar above the screen.
void TFEdycja::PlaceOnScreen()
{
    platform::fitOnScreen(this);   // the size, with room for a frame
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    QWindow *handle = windowHandle();
    QRect frame(QPoint(), size().grownBy(handle ? handle->frameMargins() : QMargins()));
    frame.moveCenter(area.center());
    frame.moveTopLeft(QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
    if (handle)
        handle->setFramePosition(frame.topLeft());
    else
        move(frame.topLeft());
}

// The frame is known only once the window manager has drawn it: then the window is
// fitted again, by its real frame.
bool TFEdycja::event(QEvent *e)
{
    const bool done = QMainWindow::event(e);
    if (FShownOnce && !FFramePlaced && (e->type() == QEvent::Move || e->type() == QEvent::Resize)
        && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        FFramePlaced = true;
        platform::fitOnScreen(this);
    }
    return done;
}

// Every double quote typed into the window arrives as an apostrophe.
bool TFEdycja::eventFilter(QObject *o, QEvent *e)
{
    if (!o->isWidgetType() || (o != this && !isAncestorOf(static_cast<QWidget *>(o))))
        return QMainWindow::eventFilter(o, e);
    // Only a key event may be read as one: most events reaching the filter are not.
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // The menu's shortcuts win over the edit fields' own keys (Ctrl+Ins, Ctrl+Del, Ctrl+D).
    if (e->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(k->keyCombination());
        for (QAction *a : {mnuEdytuj, mnuPierwszy, mnuDodaj, mnuZapis_zmian, mnuZniszcz, mnuFind,
                           mnuFind_Nast, mnuHelp}) {
            if (a->isEnabled() && a->shortcut() == pressed) {
                e->ignore();
                return true;
            }
        }
    }
    if (e->type() == QEvent::KeyPress && k->text().contains(QLatin1Char('"'))) {
        QString t = k->text();
        t.replace(QLatin1Char('"'), QLatin1Char('\''));
        QKeyEvent repl(QEvent::KeyPress, Qt::Key_Apostrophe, k->modifiers() & ~Qt::ShiftModifier, t,
                       k->isAutoRepeat(), ushort(k->count()));
        QCoreApplication::sendEvent(o, &repl);
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

void TFEdycja::ZamknijClick()
{
    close();
}

// ---------------------------------------------------------------- lock

bool TFEdycja::Locked() const
{
    return FSession.Locked();
}

void TFEdycja::SetEditingLocked(bool locked)
{
    for (QWidget *w : std::initializer_list<QWidget *>{pnlCentrum, edlekcja, bitKoduj_autora,
                                                       bitSprawdzenie, edSerial})
        w->setEnabled(!locked);
    for (QAction *a : {mnuDodaj, mnuZapis_zmian, mnuZniszcz})
        a->setEnabled(!locked);
    if (FConv)
        FConv->UpdateGuidance();
}

void TFEdycja::UpdateLessonCommands()
{
    // Compacting writes the whole file.
    mnuRegeneruj->setEnabled(FSession.IsOpen() && !FSession.ReadOnly());
    mnuZapiszKopie->setEnabled(FSession.IsOpen());
}

// ---------------------------------------------------------------- lesson files

void TFEdycja::mnuNowaClick()
{
    FLastFolder = withSeparator(platform::newFilesFolder());
    const auto chosen = platform::dialogs().saveFile(this, QStringLiteral("Nowa baza"), FLastFolder,
                                                     QStringLiteral("zerowa.db"),
                                                     lessonlist::LessonFileFilter());
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // A name typed without extension gets the lesson's one, as the dialog proposes.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QStringLiteral(".db");
    if (QFileInfo::exists(path)) {
        platform::showInfo(this, QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));
        return;
    }
    editor::LessonSession::CreateLesson(platform::pathBytes(path).toStdString());
    // The new lesson replaces the shown one at once: no command may act on a record
    // of the previous lesson while writing into the new file.
    OpenLessonFile(path);
}

void TFEdycja::mnuOpenClick()
{
    const QString start = FLastFileName.isEmpty() ? FLastFolder : FLastFileName;
    const auto chosen = platform::dialogs().openFile(this, QStringLiteral("Otwórz bazę"), start,
                                                     lessonlist::LessonFileFilter());
    if (!chosen || chosen->isEmpty())
        return;
    OpenLessonFile(*chosen);
}

void TFEdycja::OpenLessonFile(const QString &path)
{
    FLastFileName = path;
    const QFileInfo fi(path);
    FLastFolder = QDir::toNativeSeparators(fi.absolutePath());
    setWindowTitle(FLastFolder);

    // Whatever was shown belongs to the previous lesson: forget its record and identity
    // (the session shows no current row and the lock).
    FSession.Close();
    ClearRecordFields();
    ShowIdentity();
    ClearList();
    UpdateLessonCommands();

    const bool repaired = FSession.Open(platform::pathBytes(path).toStdString());
    UpdateLessonCommands();
    lblBaza->setText(fi.fileName());
    // Only whether a record exists matters here; pictures stay on disk.
    if (!repaired && FSession.HasRecords()) {
        LoadGrid();
    } else {
        ClearList();
        LoadIdentityAlone();
    }

    edSerial->setText(QString::fromUtf8(DefaultLessonKey()));
    edautor->blockSignals(true);
    edautor->setText(QString::fromUtf8(editor::DefaultAuthorCode()));
    edautor->blockSignals(false);
    edautorChange();
    FConv->UpdateGuidance();
    if (!FSession.ReadOnly())
        RemoveLeftovers(fi.absolutePath());

    if (FSession.ReadOnly()) {
        lblBaza->setText(fi.fileName() + QStringLiteral(" (tylko do odczytu)"));
        platform::showInfo(this, QStringLiteral("Lekcja „%1” jest tylko do odczytu: nie wolno zapisywać "
                                                "tego pliku albo jego katalogu. Można ją przeglądać, ale "
                                                "edycja zostaje zablokowana, także po wpisaniu kodu autora.\n\n"
                                                "Aby ją zmieniać, wybierz „Baza” → „Zapisz kopię jako…” i "
                                                "zapisz kopię w katalogu, w którym możesz zapisywać (np. w "
                                                "Dokumentach); kopia otworzy się od razu.")
                                     .arg(fi.fileName()));
    }
}

// Unfinished files a killed run of the editor or of the lesson tool left beside the
// lesson (their process is gone) are cleared as the tool's next import clears them:
// one a record names and misses is put in place, the others go.
void TFEdycja::RemoveLeftovers(const QString &folder)
{
    // Usually there is none: the records' sound names are read only when there is.
    if (QDir(folder).entryList({QStringLiteral(".*.czesc"), QStringLiteral(".*.czesc-journal")},
                               QDir::Files | QDir::Hidden | QDir::System)
            .isEmpty())
        return;
    std::map<QString, QString> missing;
    try {
        missing = editor::MissingSounds(FSession.Database(), folder, LessonKey());
    } catch (const std::exception &) {
        // The names unreadable: nothing is put in place, and nothing a record names goes.
        return;
    }
    // Matched as the viewer matches names: exact first, then regardless of case.
    const auto expected = [&missing](const QString &name) {
        if (const auto exact = missing.find(name); exact != missing.end())
            return exact->second;
        for (const auto &[missed, place] : missing)
            if (missed.compare(name, Qt::CaseInsensitive) == 0)
                return place;
        return QString();
    };
    lekcja::Leftovers cleared;
    try {
        cleared = lekcja::clearLeftovers(folder, expected);
    } catch (const std::exception &e) {
        platform::showWarning(this, QStringLiteral("Nie udało się przywrócić nagrania przerwanej pracy.\n")
                                        + QString::fromUtf8(e.what()));
        return;
    }
    QStringList said;
    if (!cleared.restored.isEmpty())
        said << QStringLiteral("Przywrócono nagrania przerwanej pracy: %1.").arg(cleared.restored.join(QStringLiteral(", ")));
    if (!cleared.removed.isEmpty())
        said << QStringLiteral("Usunięto niedokończone pliki przerwanej pracy: %1.")
                    .arg(cleared.removed.join(QStringLiteral(", ")));
    if (!said.isEmpty())
        FConv->Say(said.join(u' '));
}

void TFEdycja::mnuZapiszKopieClick()
{
    if (!FSession.IsOpen())
        return;
    const QFileInfo source(FLastFileName);
    const auto chosen = platform::dialogs().saveFile(
        this, QStringLiteral("Zapisz kopię lekcji"), withSeparator(platform::newFilesFolder()),
        source.fileName(), lessonlist::LessonFileFilter());
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')))
        path += QStringLiteral(".db");
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        platform::showInfo(this, QStringLiteral("Plik taki już istnieje - proszę podaj inną nazwę!"));
        return;
    }
    editor::CopyResult copied;
    try {
        copied = editor::CopyLessonWithSounds(FSession.Database(), FLastFileName, path, LessonKey());
    } catch (const editor::CopyError &e) {
        platform::showError(this, QStringLiteral("Nie zapisano kopii lekcji. ") + QString::fromUtf8(e.what()));
        return;
    }
    OpenLessonFile(path);
    QString text = QStringLiteral("Zapisano kopię lekcji „%1” z nagraniami (plików: %2) w katalogu „%3” i "
                                  "otwarto ją. Edycję odblokujesz kodem autora tej lekcji.")
                       .arg(QFileInfo(path).fileName(), QString::number(copied.soundsCopied),
                            QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    if (!copied.missingSounds.isEmpty())
        text += QStringLiteral("\n\nNie znaleziono nagrań (nie ma ich też przy oryginale): ") +
                copied.missingSounds.join(QStringLiteral(", ")) + QLatin1Char('.');
    platform::showInfo(this, text);
}

void TFEdycja::mnuRegenerujClick()
{
    if (!FSession.IsOpen())
        return;
    if (const auto r = FSession.Regenerate()) {
        ShowRecord(*r);
        MarkRecordInFields();
    }
    platform::showInfo(this, QStringLiteral("Plik bazowy  ") + lblBaza->text() +
                                 QStringLiteral("  został zregenerowany."));
}

// ---------------------------------------------------------------- records

// F2 takes the marked row's record into the fields again, as the lesson holds it.
void TFEdycja::mnuEdytujClick()
{
    if (!FSession.IsOpen() || !FSession.HasListedRows())
        return;
    Navigate(G1->Row());
}

void TFEdycja::ShowRecord(const lesson::Record &r)
{
    edID->setText(QString::number(r.ID));
    const std::pair<QWidget *, const std::string *> fields[] = {
        {edLp, &r.lp},         {memo1, &r.werset1}, {Memo2, &r.werset2}, {edMuzyk1, &r.muzyk1},
        {edmuzyk2, &r.muzyk2}, {edZnak1, &r.znak1}, {edZnak2, &r.znak2}};
    for (const auto &[field, bytes] : fields)
        ShowLoaded(field, *bytes);
    FConv->NoteSounds();
    ProbePhrase1();
    ProbePhrase2();
    if (r.picture.empty()) {
        SetPicture(QByteArray(), QImage());
        return;
    }
    ShowPicture(QByteArray::fromStdString(r.picture));
    const int visible = G1->VisibleRowCount();
    const int row = FSession.CurrentRow();
    G1->setTopRow(visible < row ? row - visible + 1 : 1);
}

void TFEdycja::ShowLoaded(QWidget *field, const std::string &bytes)
{
    const QString text = platform::fromAnsi(bytes);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        setMemoText(memo, text);
        FLoadedText[field] = memoText(memo);
    } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setText(text);
        FLoadedText[field] = edit->text();
    }
}

// A new or another lesson starts with empty fields and no picture, so nothing of the
// previous lesson's record can be added to it.
void TFEdycja::ClearRecordFields()
{
    FLoadedText.clear();
    FConv->ForgetSounds();
    FSession.ClearRecord();
    edID->clear();
    for (QLineEdit *e : {edLp, edMuzyk1, edmuzyk2, edZnak1, edZnak2})
        e->clear();
    memo1->clear();
    Memo2->clear();
    SetPicture(QByteArray(), QImage());
    ProbePhrase1();
    ProbePhrase2();
}

// The edit widgets change some characters on the way in (lone CR or LF become line
// breaks): a field the user left as loaded goes back as the very bytes it was read from.
std::optional<std::string> TFEdycja::FieldEdit(const QWidget *field) const
{
    const auto *memo = qobject_cast<const QPlainTextEdit *>(field);
    const QString now = memo ? memoText(memo) : static_cast<const QLineEdit *>(field)->text();
    const auto it = FLoadedText.constFind(field);
    if (it != FLoadedText.constEnd() && *it == now)
        return std::nullopt;
    return platform::toAnsiStd(now);
}

void TFEdycja::TakeFieldsAsWritten()
{
    for (QWidget *field : std::initializer_list<QWidget *>{edLp, memo1, Memo2, edMuzyk1, edmuzyk2, edZnak1,
                                                          edZnak2}) {
        const auto *memo = qobject_cast<const QPlainTextEdit *>(field);
        FLoadedText[field] = memo ? memoText(memo) : static_cast<const QLineEdit *>(field)->text();
    }
}

// Every field converted before anything is written, so a refused character loses nothing.
editor::FieldEdits TFEdycja::FieldEditsNow() const
{
    return {FieldEdit(edLp),     FieldEdit(memo1),   FieldEdit(Memo2),  FieldEdit(edMuzyk1),
            FieldEdit(edmuzyk2), FieldEdit(edZnak1), FieldEdit(edZnak2)};
}

QString TFEdycja::memoText(const QPlainTextEdit *memo)
{
    // The raw text keeps non-breaking spaces, which the plain-text form turns into spaces.
    QString t = memo->document()->toRawText();
    for (QChar &c : t) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
            c == QChar(0xFDD1))
            c = QLatin1Char('\n');
    }
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void TFEdycja::setMemoText(QPlainTextEdit *memo, const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(t);
}

bool TFEdycja::RequireRecord()
{
    if (FSession.CurrentID() > 0)
        return true;
    platform::showInfo(this, QStringLiteral("Nie wczytano żadnego rekordu tej bazy – "
                                            "wybierz rekord z listy i naciśnij F2."));
    return false;
}

// A picture or a recording of the record before would go into the new one unnoticed
// (the fields keep the last record after an add): asked, „Nie” by default.
bool TFEdycja::ConfirmRepeats(const editor::FieldEdits &edits)
{
    const editor::LessonSession::Repeats r = FSession.RepeatsOfPrevious(edits);
    if (!r.any())
        return true;
    QStringList same;
    if (r.picture)
        same << QStringLiteral("obraz");
    const QLineEdit *const sounds[2] = {edMuzyk1, edmuzyk2};
    for (int k = 0; k < 2; ++k)
        if (r.sound[k])
            same << QStringLiteral("nagranie frazy %1 („%2”)").arg(k + 1).arg(sounds[k]->text().trimmed());
    const QString text =
        QStringLiteral("Nowy rekord ma to samo, co poprzedni rekord (Lp. „%1”): %2. Nagranie zrobione dla innych "
                       "słów nie pasuje do nowych fraz.\nDodać rekord mimo to?\n(Nie – nic nie zostaje zapisane; "
                       "zmień obraz albo nagrania, np. Ctrl+Shift+M nagra mową brakujące.)")
            .arg(platform::fromAnsi(r.lp), same.join(QStringLiteral(", ")));
    return platform::ask(this, text, platform::MsgButtons::YesNoDefaultNo) == platform::MsgResult::Yes;
}

void TFEdycja::mnuDodajClick()
{
    if (!FSession.IsOpen())
        return;
    const editor::FieldEdits edits = FieldEditsNow();
    if (!ConfirmRepeats(edits))
        return;
    const bool seedGone = FSession.Add(edits);
    TakeFieldsAsWritten();
    FConv->NoteSounds();
    MarkRecordInFields();
    FConv->UpdateGuidance();
    platform::showInfo(this, QStringLiteral("Rekord dodany do bazy. "));
    if (seedGone)
        FConv->Say(QStringLiteral("Przykładowy rekord nowej lekcji (Lp. 111) został usunięty – lekcja ma już "
                                  "własny rekord."));
    FConv->AfterAdd();
}

void TFEdycja::mnuZapis_zmianClick()
{
    if (!FSession.IsOpen() || !RequireRecord())
        return;
    const editor::FieldEdits edits = FieldEditsNow();
    // A save overwrites the record: „Nie” is the answer Enter gives.
    if (platform::ask(this, QStringLiteral("Wstawić do tego rekordu nowe dane?"),
                      platform::MsgButtons::YesNoDefaultNo) != platform::MsgResult::Yes)
        return;
    const std::int64_t a = FSession.CurrentID();
    const bool found = FSession.Save(edits);
    if (found) {
        TakeFieldsAsWritten();
        FConv->NoteSounds();
    } else {
        // Deleted by another program meanwhile: the fields stay, ready for an add.
        const QString name = edLp->text().trimmed().isEmpty() ? QStringLiteral("o ID %1").arg(a)
                                                               : edLp->text();
        platform::showWarning(this, QStringLiteral("Rekord %1 już nie istnieje w bazie – zapisz go "
                                                   "jako nowy rekord (Ctrl+D).")
                                        .arg(name));
    }
    // The list marks the record just saved, wherever its lp has moved it.
    if (found)
        MarkRecordInFields();
}

void TFEdycja::mnuZniszczClick()
{
    if (!FSession.IsOpen() || !RequireRecord())
        return;
    // The question names the record that will go, the one in the edit fields (the
    // marked row), by its row in the list as it is now and by its lp.
    const std::int64_t id = FSession.CurrentID();
    const int row = FSession.RowOf(id);
    const QString lp = platform::fromAnsi(row > 0 ? FSession.ListedLp(row)
                                                  : FSession.FieldBytes(editor::Field::lp, std::nullopt));
    const QString name = row > 0 ? QString::number(row) : QStringLiteral("o ID %1").arg(id);
    const auto answer = platform::ask(this, QStringLiteral("Zniszczyć rekord ") + name +
                                                QStringLiteral(" (Lp. „%1”)").arg(lp) +
                                                QStringLiteral("  jesteś tego pewny ?"),
                                      platform::MsgButtons::YesNoCancelDefaultNo);
    if (answer != platform::MsgResult::Yes)
        return;
    FSession.Delete();
    FConv->UpdateGuidance();
    // The record that took the deleted one's place (the new last one at the end) goes
    // into the fields and is marked, so the fields never show a record the list lacks.
    if (row > 0 && FSession.HasListedRows()) {
        Navigate(std::min(row, FSession.List().size()), false);
        return;
    }
    // Nothing to show instead: the fields stay, as a record not written yet.
    editor::FieldEdits kept;
    try {
        kept = FieldEditsNow();
    } catch (const std::exception &) {
        // A character no lesson can store: the bytes read stand for that field.
    }
    FSession.StartNewRecord(kept);
    TakeFieldsAsWritten();
}

void TFEdycja::btnZerujClick()
{
    SetPicture(platform::PlaceholderJpeg(), platform::decodeJpeg(platform::PlaceholderJpeg()));
    const QString space = QStringLiteral(" ");
    memo1->setPlainText(space);
    Memo2->setPlainText(space);
    for (QLineEdit *e : {edZnak1, edZnak2, edMuzyk1, edmuzyk2})
        e->setText(space);
}

void TFEdycja::mnuFindClick()
{
    RunFind(this, G1, mnuFind_Nast);
}

void TFEdycja::mnuFind_NastClick()
{
    RunFindNext(this, G1, mnuFind_Nast);
}

void TFEdycja::mnuHelpClick()
{
    ShowHelp(QStringLiteral("Czeladnik.rtf"), this);
}

// ---------------------------------------------------------------- identity

void TFEdycja::ShowIdentity()
{
    const auto &id = FSession.Identity();
    for (auto [field, value] : {std::pair{edID2, id ? id->ID2 : std::string()},
                                {edkod1, id ? id->kod1 : std::string()},
                                {edkod2, id ? id->kod2 : std::string()}})
        field->setText(fromBytes(value));
    if (id)
        edlekcja->setText(platform::fromAnsi(id->lekcja));
}

void TFEdycja::edautorChange()
{
    // A code with a character no lesson can store matches nothing.
    if (!platform::firstUnencodable(edautor->text()).isNull())
        return;
    FSession.TryUnlock(platform::toAnsiStd(edautor->text()));
}

void TFEdycja::bitKoduj_autoraClick()
{
    if (!FSession.IsOpen())
        return;
    if (!FSession.SaveIdentity(platform::toAnsiStd(edautor->text()), platform::toAnsiStd(edlekcja->text()))) {
        platform::showError(this, QStringLiteral("Otwarta baza nie ma danych autoryzacji (tabela autor) – "
                                                 "nie można ich zapisać."));
        return;
    }
    const auto &id = *FSession.Identity();
    edkod1->setText(fromBytes(id.kod1));
    edkod2->setText(fromBytes(id.kod2));
    FConv->UpdateGuidance();
    FConv->Say(QStringLiteral("Zapisano kod autora i symbol lekcji – odtąd lekcję odblokowuje ten kod."));
}

// The codes are long runs of digits that a message box cannot break: the joined text
// is cut into lines short enough to be read in full.
void TFEdycja::bitSprawdzenieClick()
{
    const QString all = edkod1->text() + edkod2->text() + edlekcja->text();
    const qsizetype perLine = 48;
    QStringList lines;
    for (qsizetype i = 0; i < all.size(); i += perLine)
        lines << all.mid(i, perLine);
    platform::showInfo(this, lines.join(QLatin1Char('\n')));
}

// Czeladnik's quick commands: the controls they add, pictures from any file, the
// clipboard or a drop, sounds copied beside the lesson, the next lp after an add, and
// what the window says about the lock.
#include "EdycjaConveniences.h"

#include "Dialogs.h"
#include "Durable.h"
#include "FileCopy.h"
#include "Fajny.h"
#include "Guarded.h"
#include "Jpeg.h"
#include "LessonIdentity.h"
#include "LessonPicture.h"
#include "TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryFile>

#include <algorithm>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <tuple>

#include <sys/stat.h>

namespace {

// A phrase's speech button: its spoken name starts with the word on it (a voice
// command names what it sees), the phrase follows, the explanation is its description.
QString phraseButtonName(const QString &caption, int phrase)
{
    // For example, caption "Nagraj" with phrase 2 gives "Nagraj, fraza 2", so the spoken name
    // begins with the word the button shows.
    return QStringLiteral("%1, fraza %2").arg(caption).arg(phrase);
}

// Builds one per-phrase button: the same explanation text serves as both tooltip and accessible
// description. The object name comes from the caller, so each phrase's button can be found by its
// own name.
QPushButton *smallButton(QWidget *parent, const char *name, const QString &caption, int phrase,
                         const QString &what, const QRect &r)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(what);
    b->setAccessibleName(phraseButtonName(caption, phrase));
    b->setAccessibleDescription(what);
    b->setGeometry(r);
    // TabFocus lets the keyboard reach the button, while a mouse click on it does not take the
    // focus away from the field being typed in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The first local file a drop names, if any.
QString droppedFile(const QMimeData *mime)
{
    // A null mime object, or one without URLs, gives an empty string, which every caller reads as
    // "no file".
    if (!mime || !mime->hasUrls())
        return {};
    // Non-local URLs are skipped and only the first local one is returned, so a drop of several
    // files uses just the first.
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            return u.toLocalFile();
    return {};
}

} // namespace

// Only a reference to the window is kept. Every method reaches the window's widgets and session
// through w, so the window must outlive this object.
TFEdycja::Conveniences::Conveniences(TFEdycja &window) : w(window) {}

TFEdycja::Conveniences::~Conveniences()
{
    // The recorder is stopped here, before the members it works with are destroyed.
    recorder.stop();
}

// ---------------------------------------------------------------- building

void TFEdycja::Conveniences::Build()
{
    // The phrases give room on their right to the speech controls of each phrase, and
    // the rows move up a little to leave the status bar its line in the same window.
    w.StaticText4->move(10, 28);
    // The memo tops, y 44 and y 116, are the same values passed to row() below, so each phrase's
    // voice field and buttons line up with their phrase.
    w.memo1->setGeometry(10, 44, 400, 52);
    w.StaticText6->move(10, 100);
    w.Memo2->setGeometry(10, 116, 400, 52);
    // The encode and decode buttons of each phrase keep their x position and take their phrase's
    // new top.
    for (QPushButton *b : {w.bitKoduj1, w.bitRozkoduj1})
        b->move(b->x(), 44);
    for (QPushButton *b : {w.bitKoduj2, w.bitRozkoduj2})
        b->move(b->x(), 116);
    // Each of these controls below the phrases rises by exactly 16 pixels, keeping their spacing
    // to one another.
    for (QWidget *c : std::initializer_list<QWidget *>{w.StaticText10, w.btnFoto, w.btnUsuwa, w.StaticText11,
                                                       w.edMuzyk1, w.bitmuzyk1, w.edmuzyk2, w.bitMuzyk2})
        c->move(c->x(), c->y() - 16);
    // Builds the voice field and three buttons for one phrase. The field (x 414, width 56) and
    // "Powiedz" (x 474, width 80) sit on the phrase's top line. "Nagraj" (x 414, width 66) and
    // "Odsłuchaj" (x 484, width 70) sit 28 px lower. For phrase 1 at y 44, that second line is at
    // y 72, inside the memo's 52-pixel height.
    const auto row = [this](int phrase, int y) {
        // The field starts from prefs.Voice with no lesson file name. Once a lesson is open,
        // UpdateGuidance reloads both fields with the open lesson's file name.
        auto *voice = new QLineEdit(prefs.Voice(QString(), phrase), w.pnlCentrum);
        voice->setObjectName(QStringLiteral("edGlos%1").arg(phrase));
        voice->setGeometry(414, y, 56, 24);
        voice->setAccessibleName(QStringLiteral("Głos mowy frazy %1").arg(phrase));
        voice->setToolTip(QStringLiteral("Głos mowy frazy %1 (np. pl, en, de); zapamiętany dla tej lekcji").arg(phrase));
        auto *speak = smallButton(w.pnlCentrum, phrase == 1 ? "bitPowiedz1" : "bitPowiedz2", QStringLiteral("Powiedz"),
                                  phrase, QStringLiteral("Nagrywa frazę %1 mową syntetyczną").arg(phrase),
                                  QRect(474, y, 80, 24));
        auto *rec = smallButton(w.pnlCentrum, phrase == 1 ? "bitNagraj1" : "bitNagraj2", QStringLiteral("Nagraj"),
                                phrase, QStringLiteral("Nagrywa frazę %1 z mikrofonu").arg(phrase), QRect(414, y + 28, 66, 24));
        auto *listen = smallButton(w.pnlCentrum, phrase == 1 ? "bitOdsluchaj1" : "bitOdsluchaj2",
                                   QStringLiteral("Odsłuchaj"), phrase,
                                   QStringLiteral("Odtwarza plik dźwiękowy frazy %1").arg(phrase),
                                   QRect(484, y + 28, 70, 24));
        // Each slot captures phrase by value, so both rows call the same handlers with their own
        // phrase number. Every handler runs through platform::guarded.
        connect(speak, &QPushButton::clicked, this, [this, phrase] { platform::guarded([&] { SpeakClick(phrase); }); });
        connect(rec, &QPushButton::clicked, this, [this, phrase] { platform::guarded([&] { RecordClick(phrase); }); });
        connect(listen, &QPushButton::clicked, this,
                [this, phrase] { platform::guarded([&] { ListenClick(phrase); }); });
        // editingFinished fires when Return is pressed or the field loses focus, so the voice is
        // handled once per edit, not on every keystroke.
        connect(voice, &QLineEdit::editingFinished, this, [this, phrase] { platform::guarded([&] { VoiceEdited(phrase); }); });
        // The four widgets are returned as a tuple, so std::tie can fill each phrase's four member
        // pointers in one statement.
        return std::tuple{voice, speak, rec, listen};
    };
    std::tie(edGlos1, bitPowiedz1, bitNagraj1, bitOdsluchaj1) = row(1, 44);
    std::tie(edGlos2, bitPowiedz2, bitNagraj2, bitOdsluchaj2) = row(2, 116);
    // Keyboard order: each phrase, then its speech controls, then its encoding.
    QWidget::setTabOrder(w.memo1, edGlos1);
    QWidget::setTabOrder(edGlos1, bitPowiedz1);
    QWidget::setTabOrder(bitPowiedz1, bitNagraj1);
    QWidget::setTabOrder(bitNagraj1, bitOdsluchaj1);
    QWidget::setTabOrder(bitOdsluchaj1, w.bitKoduj1);
    QWidget::setTabOrder(w.Memo2, edGlos2);
    QWidget::setTabOrder(edGlos2, bitPowiedz2);
    QWidget::setTabOrder(bitPowiedz2, bitNagraj2);
    QWidget::setTabOrder(bitNagraj2, bitOdsluchaj2);
    QWidget::setTabOrder(bitOdsluchaj2, w.bitKoduj2);

    // Drops: a picture on the picture box, a sound on a sound field.
    for (QWidget *target : std::initializer_list<QWidget *>{w.ScrollBox1, w.ScrollBox1->viewport(), w.edMuzyk1,
                                                            w.edmuzyk2}) {
        // The scroll area and its viewport both take drops. Over the picture, the viewport is the
        // widget under the cursor, so it is the one that gets the drag events.
        target->setAcceptDrops(true);
        // eventFilter below decides for all four targets what a drag may drop.
        target->installEventFilter(this);
    }
    // The accessible name tells a screen-reader user the Ctrl+Shift+V shortcut that BuildMenu
    // assigns to pasting a picture.
    w.ScrollBox1->setAccessibleName(QStringLiteral("Obraz rekordu – upuść tu plik obrazu albo wklej (Ctrl+Shift+V)"));

    // What the window says: the lock's guidance stays, each command's result passes.
    lblPorada = new QLabel(&w);
    lblPorada->setObjectName(QStringLiteral("lblPorada"));
    lblPorada->setWordWrap(true);
    lblPorada->setAccessibleName(QStringLiteral("Wskazówka"));
    QStatusBar *bar = w.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setAccessibleName(QStringLiteral("Pasek stanu"));
    // Two lines hold every guidance text, so the bar keeps one height as the text changes.
    lblPorada->setMinimumHeight(2 * lblPorada->fontMetrics().lineSpacing() + 4);
    // Stretch 1 gives the label the bar's spare width, so wrapping to the second line happens only
    // for long texts.
    bar->addWidget(lblPorada, 1);
    // The bar is an addition below the designed window: it gets its own room rather
    // than taking it from the fields.
    int need = w.height() + bar->sizeHint().height();
    if (auto *area = qobject_cast<QScrollArea *>(w.centralWidget()); area && area->widget())
        need = std::max(need, w.menuBar()->sizeHint().height() + area->widget()->minimumHeight()
                                  + bar->sizeHint().height());
    w.resize(w.width(), need);
    // BuildMenu must come before UpdateGuidance, which enables or disables the actions BuildMenu
    // creates.
    BuildMenu();
    UpdateGuidance();
}

void TFEdycja::Conveniences::BuildMenu()
{
    // The added commands go to the end of the window's existing Edycja menu, after a separator.
    QMenu *m = w.mnuEdycja;
    m->addSeparator();
    // item() adds one action with its object name. An empty key sequence leaves it without a
    // shortcut. The std::function is captured by value, so the slot keeps its own copy after
    // item() returns.
    const auto item = [this, m](const char *name, const QString &text, const QKeySequence &key,
                                const std::function<void()> &run) {
        QAction *a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [run] { platform::guarded(run); });
        return a;
    };
    mnuWklejObraz = item("mnuWklejObraz", QStringLiteral("Wklej obraz"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
                         [this] { PasteClick(); });
    mnuNagrajBrakujace = item("mnuNagrajBrakujace", QStringLiteral("Nagraj mową brakujące"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [this] { SpeakMissingClick(); });
    mnuRozmiarObrazu = item("mnuRozmiarObrazu", QStringLiteral("Największy rozmiar obrazu…"), {},
                            [this] { PictureSizeClick(); });
    // For a checkable action, Qt has already toggled the check when triggered fires, so
    // isChecked() here is the new state. A failed store is shown with the exception's text.
    mnuNastepnyNumer = item("mnuNastepnyNumer", QStringLiteral("Następny numer po dodaniu"), {}, [this] {
        try {
            prefs.SetNextNumberAfterAdd(mnuNastepnyNumer->isChecked());
        } catch (const std::exception &e) {
            platform::showWarning(&w, QString::fromUtf8(e.what()));
        }
        Say(mnuNastepnyNumer->isChecked()
                ? QStringLiteral("Po dodaniu rekordu numer Lp. przejdzie na następny wolny, a frazy i dźwięki się wyczyszczą.")
                : QStringLiteral("Po dodaniu rekordu pola zostają jak były."));
    });
    // The action becomes checkable only after item() has connected it. The initial check is then
    // taken from the stored preference.
    mnuNastepnyNumer->setCheckable(true);
    mnuNastepnyNumer->setChecked(prefs.NextNumberAfterAdd());
    mnuKopiujZawsze = item("mnuKopiujZawsze", QStringLiteral("Kopiuj zawsze dźwięki obok lekcji"), {}, [this] {
        try {
            prefs.SetCopySoundsAlways(mnuKopiujZawsze->isChecked());
        } catch (const std::exception &e) {
            platform::showWarning(&w, QString::fromUtf8(e.what()));
        }
        // Turning the option off or on clears this session's earlier answer, so CopyDecision asks
        // again for the next file from another folder.
        copyAsked = false;
        Say(mnuKopiujZawsze->isChecked()
                ? QStringLiteral("Wybrane pliki dźwiękowe będą kopiowane obok lekcji bez pytania.")
                : QStringLiteral("Przed skopiowaniem pliku dźwiękowego obok lekcji program zapyta (raz na sesję)."));
    });
    mnuKopiujZawsze->setCheckable(true);
    mnuKopiujZawsze->setChecked(prefs.CopySoundsAlways());
    // Writing commands follow the lock like the record commands.
    for (QAction *a : {mnuWklejObraz, mnuNagrajBrakujace})
        a->setEnabled(false);
}

// ---------------------------------------------------------------- what the window says

void TFEdycja::Conveniences::Say(const QString &text)
{
    // The message disappears after 20000 ms (20 s), and any newer Say() replaces it at once.
    w.statusBar()->showMessage(text, 20000);
}

namespace {

// The first screen's fields hold examples; the line says what goes where.
QString firstScreenGuidance()
{
    return QStringLiteral("Otwórz lekcję (Baza → Otwórz bazę) albo utwórz nową (Nowa baza). Potem: kod autora w "
                          "zielonym polu u góry, Lp. i frazy w polach rekordu, nazwy nagrań zamiast „edMuzyk1”, "
                          "„edmuzyk2”.");
}

// The record a new lesson starts with is an example, not the teacher's.
QString seedGuidance()
{
    // The example record's Lp is converted from its ANSI text before being put into the message.
    return QStringLiteral("Rekord %1 to tylko przykład – zniknie, gdy dodasz (Ctrl+D) pierwszy własny rekord.")
        .arg(platform::fromAnsi(editor::SeedRecord().lp));
}

} // namespace

void TFEdycja::Conveniences::UpdateGuidance()
{
    // The same locked state drives both the two writing actions and the choice of guidance text
    // below.
    const bool locked = w.Locked();
    for (QAction *a : {mnuWklejObraz, mnuNagrajBrakujace})
        a->setEnabled(!locked);
    // The voice fields exist only once Build has run, and they are reloaded only while a lesson is
    // open, using that lesson's file name.
    if (edGlos1 && w.FSession.IsOpen()) {
        edGlos1->setText(prefs.Voice(w.FLastFileName, 1));
        edGlos2->setText(prefs.Voice(w.FLastFileName, 2));
    }
    QString text;
    const auto &id = w.FSession.Identity();
    std::string code;
    bool readable = false;
    // Without an identity, code stays empty and readable stays false. If AuthorCodeOf throws, code
    // also stays empty, and the exception is swallowed.
    if (id) {
        try {
            code = identity::AuthorCodeOf(id->kod1);
            readable = true;
        } catch (const std::exception &) {
        }
    }
    // The first matching case wins: no lesson, read-only, no author code, then locked. An open,
    // writable, coded and unlocked lesson gets no text here.
    if (!w.FSession.IsOpen()) {
        text = firstScreenGuidance();
    } else if (w.FSession.ReadOnly()) {
        text = QStringLiteral("Lekcja jest tylko do odczytu – aby ją zmieniać, zapisz jej kopię: Baza → „Zapisz kopię "
                              "jako…”.");
    } else if (code.empty() && (readable || id)) {
        text = locked ? QStringLiteral("Nowa lekcja nie ma jeszcze kodu autora: wyczyść pole „Wprowadź kod autora:” "
                                       "(u góry), wpisz tam własny kod i naciśnij „Zapis zmian”.")
                      : QStringLiteral("Nowa lekcja: wpisz własny kod autora i naciśnij „Zapis zmian” – odtąd tylko "
                                       "on otworzy lekcję do zmian.");
    } else if (locked) {
        text = QStringLiteral("Lekcja jest zablokowana: wpisz jej kod autora (ten zapisany przyciskiem „Zapis zmian”) "
                              "w polu „Wprowadź kod autora:” w panelu autoryzacji u góry.");
    }
    // Unlocking comes first; then the example record is said to go.
    if (!locked && w.FSession.HoldsOnlySeed())
        text = text.isEmpty() ? seedGuidance() : text + QLatin1Char(' ') + seedGuidance();
    // An empty text clears the label, for example for an unlocked lesson with its own author code
    // and its own records.
    lblPorada->setText(text);
}

// ---------------------------------------------------------------- pictures

void TFEdycja::Conveniences::TakePicture(const QByteArray &bytes, const QImage &image, const QString &what)
{
    // A negative stored side gives default-constructed PictureLimits{}. Zero or more gives
    // square(side). PictureSizeClick shows a stored -1 as 0.
    const int side = prefs.MaxPictureSide();
    const media::PictureLimits limits = side < 0 ? media::PictureLimits{} : media::PictureLimits::square(side);
    media::LessonPicture pic;
    try {
        // A null image means the bytes are the source; otherwise the already decoded QImage is
        // converted, as for clipboard data given only as an image.
        pic = image.isNull() ? media::lessonPicture(bytes, limits) : media::lessonPicture(image, limits);
    } catch (const media::PictureError &e) {
        platform::showError(&w, QStringLiteral("%1 nie nadaje się na obraz rekordu: %2.\nWybierz obraz JPEG, PNG, BMP, "
                                               "GIF, TIFF albo WebP.")
                                    .arg(what, e.reason()));
        return;
    }
    const QImage shown = platform::decodeJpeg(pic.jpeg);   // JpegError: nothing changes
    // The window receives both the JPEG bytes it will store and the decoded image it shows.
    w.SetPicture(pic.jpeg, shown);
    w.Image1->update();
    // pic.converted picks the text: re-encoded as JPEG, or kept as the JPEG it was. The numbers
    // are the final width and height.
    Say(pic.converted ? QStringLiteral("Wstawiono obraz %1 × %2 (zapisany jako JPEG); trafi do lekcji przy dodaniu "
                                       "lub zapisie rekordu.")
                            .arg(pic.size.width())
                            .arg(pic.size.height())
                      : QStringLiteral("Wstawiono obraz JPEG %1 × %2 bez zmian; trafi do lekcji przy dodaniu lub zapisie "
                                       "rekordu.")
                            .arg(pic.size.width())
                            .arg(pic.size.height()));
}

void TFEdycja::Conveniences::TakePictureFile(const QString &path)
{
    QFile file(path);
    // isFile rejects directories and missing paths before open. Either failure shows the same
    // message, with the path in native separators.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        platform::showError(&w, QStringLiteral("Nie można odczytać pliku „%1”.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A null QImage makes TakePicture work from the file's bytes. The message names only the file
    // name, not the folder.
    TakePicture(file.readAll(), QImage(), QStringLiteral("Plik „%1”").arg(QFileInfo(path).fileName()));
}

void TFEdycja::Conveniences::PasteClick()
{
    // A locked lesson takes no picture from the clipboard. UpdateGuidance also disables this
    // action while locked.
    if (w.Locked())
        return;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // DropPicture returns false only when the clipboard holds no picture bytes, no image and no
    // local file.
    if (!DropPicture(mime))
        platform::showInfo(&w, QStringLiteral("W schowku nie ma obrazu – skopiuj obraz (np. w przeglądarce: "
                                              "„Kopiuj obraz”) albo plik obrazu i spróbuj jeszcze raz."));
}

// A picture from the clipboard or a drop: image data first (a browser gives both), then a file.
bool TFEdycja::Conveniences::DropPicture(const QMimeData *mime)
{
    // true means the data was handled, including when TakePicture then reported an error. false
    // means nothing picture-like was found.
    if (!mime)
        return false;
    // The source program's own bytes first: they keep the camera's orientation and
    // read past the size at which Qt gives no image.
    const QByteArray bytes = media::pictureBytes(*mime);
    // Recognised picture bytes take precedence over Qt's decoded image.
    if (media::pictureKind(bytes) != media::PictureKind::Unknown) {
        TakePicture(bytes, QImage(), QStringLiteral("Obraz ze schowka"));
        return true;
    }
    // Qt's decoded image is used only when the raw bytes were not recognised.
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            TakePicture(QByteArray(), image, QStringLiteral("Obraz ze schowka"));
            return true;
        }
    }
    // Returning true here also stops PasteClick from adding its "no picture in the clipboard"
    // notice after TakePicture's own error.
    if (!bytes.isEmpty()) {
        // Image data nothing can read: the reason a file would get, not "no picture".
        TakePicture(bytes, QImage(), QStringLiteral("Obraz ze schowka"));
        return true;
    }
    // Last comes a local file named by the data, read by TakePictureFile.
    const QString file = droppedFile(mime);
    if (file.isEmpty())
        return false;
    TakePictureFile(file);
    return true;
}

void TFEdycja::Conveniences::PictureSizeClick()
{
    // The dialog lives on this stack frame. A cancel returns before anything is stored, so the
    // preference stays as it was.
    QInputDialog dlg(&w);
    dlg.setObjectName(QStringLiteral("RozmiarObrazu"));
    dlg.setWindowTitle(QStringLiteral("Największy rozmiar obrazu"));
    dlg.setLabelText(QStringLiteral("Dłuższy bok wstawianego obrazu w pikselach (0 – bez zmniejszania; domyślnie "
                                    "obraz mieści się w 1920 × 1080; obraz JPEG nie większy i stojący prosto zostaje "
                                    "bez zmian):"));
    dlg.setInputMode(QInputDialog::IntInput);
    // Values run from 0 to 10000. A stored negative side is shown as 0 through std::max.
    dlg.setIntRange(0, 10000);
    dlg.setIntValue(std::max(0, prefs.MaxPictureSide()));
    dlg.setAccessibleName(QStringLiteral("Największy rozmiar obrazu"));
    if (platform::execModal(&dlg) != QDialog::Accepted)
        return;
    // The accepted value is stored as given, 0 included; TakePicture then uses square(side) for
    // any non-negative value.
    prefs.SetMaxPictureSide(dlg.intValue());
    Say(dlg.intValue() > 0 ? QStringLiteral("Obrazy większe niż %1 pikseli będą zmniejszane.").arg(dlg.intValue())
                           : QStringLiteral("Obrazy będą wstawiane bez zmniejszania."));
}

// ---------------------------------------------------------------- sounds beside the lesson

QString TFEdycja::Conveniences::LessonFolder() const
{
    // The folder is empty when no lesson is open. PlaceSound takes an empty folder to mean "put
    // the name in, copy nothing".
    return w.FSession.IsOpen() ? QFileInfo(w.FLastFileName).absolutePath() : QString();
}

// Asked once per session; "Kopiuj zawsze" is kept for the next runs too.
bool TFEdycja::Conveniences::CopyDecision(const QString &name)
{
    // The order is: the lasting preference, then this session's remembered answer, and only then
    // the question.
    if (prefs.CopySoundsAlways())
        return true;
    if (copyAsked)
        return copyThisSession;
    // A hand-built box with three answers: done(1) for Kopiuj, done(2) for Kopiuj zawsze, done(3)
    // for Nie kopiuj.
    QDialog box(&w);
    box.setObjectName(QStringLiteral("PytanieKopiuj"));
    box.setWindowTitle(QStringLiteral("Czeladnik"));
    auto *layout = new QVBoxLayout(&box);
    auto *text = new QLabel(QStringLiteral("Plik „%1” leży w innym folderze niż lekcja, a Orlik szuka dźwięków tylko "
                                           "w folderze lekcji.\nSkopiować go obok lekcji?")
                                .arg(name),
                            &box);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const auto button = [&](const char *objectName, const QString &caption, int result) {
        auto *b = new QPushButton(caption, &box);
        b->setObjectName(QLatin1String(objectName));
        b->setAccessibleName(caption);
        buttons->addWidget(b);
        // box is captured by reference; the buttons can only be clicked while the modal box is
        // running inside this call.
        connect(b, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
        return b;
    };
    // Kopiuj is the default button, so Enter copies.
    button("btnKopiuj", QStringLiteral("Kopiuj"), 1)->setDefault(true);
    button("btnKopiujZawsze", QStringLiteral("Kopiuj zawsze"), 2);
    button("btnNieKopiuj", QStringLiteral("Nie kopiuj"), 3);
    const int answer = platform::execModal(&box);
    if (answer == 0)   // closed without an answer: ask again next time
        return false;
    // The answer is remembered for the session: 1 and 2 give copyThisSession true, 3 gives false.
    copyAsked = true;
    copyThisSession = answer != 3;
    // "Kopiuj zawsze" also stores the preference and ticks the menu item. setChecked emits
    // toggled, not triggered, so the menu's own slot does not run.
    if (answer == 2) {
        try {
            prefs.SetCopySoundsAlways(true);
        } catch (const std::exception &e) {
            platform::showWarning(&w, QString::fromUtf8(e.what()));
        }
        mnuKopiujZawsze->setChecked(true);
    }
    return copyThisSession;
}

// A new empty file of the lesson tool's unfinished form; private until it is finished.
QString TFEdycja::Conveniences::UnfinishedFile(const QString &name) const
{
    // The name template comes from lekcja::unfinishedTemplate in the lesson folder.
    // setAutoRemove(false) keeps the created file after t is destroyed, so CopyBeside can fill it
    // by name.
    QTemporaryFile t(lekcja::unfinishedTemplate(LessonFolder(), name));
    t.setAutoRemove(false);
    if (!t.open())
        throw std::runtime_error(QStringLiteral("nie można utworzyć pliku w folderze lekcji „%1”: %2")
                                     .arg(QDir::toNativeSeparators(LessonFolder()), t.errorString())
                                     .toStdString());
    // umask can only be read by setting it, so it is set to 0 and restored at once. The file then
    // gets 0666 minus the mask, for example 0644 for mask 022, instead of QTemporaryFile's
    // owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(t.handle(), 0666 & ~mask);
    return t.fileName();
}

// The copy is written under the unfinished name, synced, renamed over the target and
// the folder synced; on failure nothing of it stays and *error says why.
bool TFEdycja::Conveniences::CopyBeside(const QString &from, const QString &target, QString *error)
{
    // The source is opened first, so a failure here leaves no file created in the lesson folder.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("nie można odczytać pliku „%1”").arg(QDir::toNativeSeparators(from));
        return false;
    }
    QString temp;
    try {
        // The unfinished file is named after the target's file name and created in the lesson
        // folder.
        temp = UnfinishedFile(QFileInfo(target).fileName());
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
    QFile out(temp);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Copies in 1 MiB chunks (1 << 20 = 1048576 bytes). An empty read before the end, or a short
    // write, stops the loop with ok false.
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    const QString why = out.errorString();
    out.close();
    if (!ok)
        *error = QStringLiteral("nie można zapisać pliku „%1”: %2").arg(QDir::toNativeSeparators(target), why);
    // renameDurably runs only after a complete write and fills error itself. On either failure the
    // unfinished file is removed.
    if (!ok || !media::renameDurably(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void TFEdycja::Conveniences::PlaceSound(QLineEdit *field, const QString &path)
{
    // For example, /home/x/a.wav chosen for a lesson in /lekcje gives name "a.wav"; the folders
    // differ, so the file goes the copy path.
    const QFileInfo source(path);
    const QString name = source.fileName();
    const QString folder = LessonFolder();
    // Any field other than edMuzyk1 counts as phrase 2.
    const int phrase = field == w.edMuzyk1 ? 1 : 2;
    // The file chosen is the one for the words in the fields now.
    const auto take = [&] {
        field->setText(name);
        origins.Note(phrase, name, PhraseText(phrase));
    };
    // QFileInfo equality compares the paths. With no lesson open, or the file already in the
    // lesson folder, only the name is taken.
    if (folder.isEmpty() || QFileInfo(folder) == QFileInfo(source.absolutePath()))
        return take();
    // Only a file can be copied; any other name goes into the field as before.
    if (!source.isFile()) {
        take();
        Say(QStringLiteral("Nie skopiowano „%1” – to nie jest plik.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!CopyDecision(name)) {
        take();
        Say(QStringLiteral("Nie skopiowano „%1” – Orlik go nie odtworzy, dopóki plik nie leży obok lekcji.").arg(name));
        return;
    }
    const QString target = QDir(folder).filePath(name);
    // An existing file with identical bytes is just used. Differing bytes need a "Tak", and any
    // other answer changes neither the file nor the field.
    if (QFileInfo::exists(target)) {
        if (media::sameBytes(path, target)) {
            take();
            Say(QStringLiteral("Taki sam plik „%1” już leży obok lekcji.").arg(name));
            return;
        }
        // Other bytes would replace a recording other records may name: „Nie” by default.
        if (platform::ask(&w,
                          QStringLiteral("Obok lekcji leży już inny plik „%1”. Zastąpić go wybranym plikiem?\n"
                                         "(Nie – nic się nie zmienia; zmień nazwę pliku i wybierz go ponownie.)")
                              .arg(name),
                          platform::MsgButtons::YesNoDefaultNo) != platform::MsgResult::Yes) {
            Say(QStringLiteral("Nie zmieniono pliku „%1” ani pola dźwięku.").arg(name));
            return;
        }
    }
    QString error;
    // On a failed copy the field keeps its old name. WriteFailure gets the short text, the error
    // and the full text.
    if (!CopyBeside(path, target, &error)) {
        platform::showError(&w, WriteFailure(QStringLiteral("plik „%1” nie został skopiowany obok lekcji, pole "
                                                            "dźwięku się nie zmieniło")
                                                 .arg(name),
                                             error,
                                             QStringLiteral("Nie udało się skopiować pliku obok lekcji: %1. Pole "
                                                            "dźwięku się nie zmieniło.")
                                                 .arg(error)));
        return;
    }
    // The field changes only after the copy has succeeded.
    take();
    Say(QStringLiteral("Skopiowano „%1” do folderu lekcji.").arg(name));
}

bool TFEdycja::Conveniences::eventFilter(QObject *o, QEvent *e)
{
    // The filter serves two kinds of target: the two sound fields, and the picture box with its
    // viewport.
    const bool soundField = o == w.edMuzyk1 || o == w.edmuzyk2;
    // Enter and Move are answered alike. A sound field accepts a local file; the picture box also
    // accepts image data. Nothing is accepted while locked.
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        // The cast holds because QDragEnterEvent and QDragMoveEvent both derive from QDropEvent.
        auto *d = static_cast<QDropEvent *>(e);
        const bool fits = soundField ? !droppedFile(d->mimeData()).isEmpty()
                                     : d->mimeData()->hasImage() || !droppedFile(d->mimeData()).isEmpty();
        if (fits && !w.Locked()) {
            d->acceptProposedAction();
            return true;
        }
        if (soundField)
            return false;   // plain text still drops into the field as it always did
        d->ignore();
        return true;
    }
    if (e->type() == QEvent::Drop) {
        auto *d = static_cast<QDropEvent *>(e);
        // Returning false passes the drop on to the widget's own handling.
        if (w.Locked())
            return false;
        if (soundField) {
            const QString file = droppedFile(d->mimeData());
            // A drop without a local file goes on to the line edit, which inserts dropped text as
            // usual.
            if (file.isEmpty())
                return false;
            d->acceptProposedAction();
            platform::guarded([&] { PlaceSound(static_cast<QLineEdit *>(o), file); });
            return true;
        }
        d->acceptProposedAction();
        platform::guarded([&] { DropPicture(d->mimeData()); });
        return true;
    }
    // Every other event goes to the base class unchanged.
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------- the next record

void TFEdycja::Conveniences::AfterAdd()
{
    // Only the menu check turns this on. Unchecked, the fields stay exactly as they were added.
    if (!mnuNastepnyNumer->isChecked())
        return;
    // Every listed record's Lp is collected, converted from ANSI, and given to NextFreeLp together
    // with the Lp in the field.
    QStringList taken;
    const editor::RecordList &listed = w.FSession.List();
    for (int p = 0; p < listed.size(); ++p)
        taken << platform::fromAnsi(listed.lpAt(p));
    const QString next = editor::NextFreeLp(w.edLp->text(), taken);
    w.edLp->setText(next);
    w.memo1->clear();
    w.Memo2->clear();
    for (QLineEdit *e : {w.edMuzyk1, w.edmuzyk2, w.edZnak1, w.edZnak2})
        e->clear();
    // Both probes run after the memos are cleared, so they see the emptied phrases.
    w.ProbePhrase1();
    w.ProbePhrase2();
    // The fields now start the next record: a save would not write them over the one
    // just added.
    origins.Forget();
    // Order matters: origins are forgotten first, then the session starts a new record from the
    // cleared fields, and only then are the fields taken as written.
    w.FSession.StartNewRecord(w.FieldEditsNow());
    w.TakeFieldsAsWritten();
    // The focus goes to the first phrase, so typing begins the next record at once.
    w.memo1->setFocus();
    Say(QStringLiteral("Rekord dodany. Następny rekord: Lp. %1 – wpisz frazy.").arg(next));
}

// „Podgląd” (F5): the record in the fields, saved or not, played as the viewer plays it,
// in a small window beside the editor. The order and the timing are the core's
// (editor/core/RecordPreview); this window only shows them.
#include "Edycja.h"
#include "EdycjaConveniences.h"

#include "Access.h"
#include "Guarded.h"
#include "Jpeg.h"
#include "PlaceholderJpeg.h"
#include "RecordPreview.h"
#include "ScreenFit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Object name under which the editor looks for its one preview window, so that a second F5 reuses
// the window that is already open.
const char *const kPreviewName = "FPodglad";

// The whole picture, as large as the room allows, its sides in proportion.
class TPreviewPicture : public QLabel {
public:
    explicit TPreviewPicture(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("obrazPodgladu"));
        setAccessibleName(QStringLiteral("Obraz rekordu"));
        setAlignment(Qt::AlignCenter);
        setMinimumSize(240, 160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // A null image shows the words as the label's text. A real image clears the text, so only the
    // picture is painted. The words always become the accessible description, and PictureShown
    // passes an empty one with a real picture.
    void SetPicture(const QImage &image, const QString &words)
    {
        FImage = image;
        setText(image.isNull() ? words : QString());
        setAccessibleDescription(words);
        update();
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        if (FImage.isNull()) {
            QLabel::paintEvent(e);
            return;
        }
        // The picture is scaled to the contents area keeping its proportions. For example, an
        // 800×600 image in a 400×400 area fits as 400×300. Centring then puts it 50 pixels down,
        // with equal bands above and below.
        const QSize fit = FImage.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
        QRect place(QPoint(0, 0), fit);
        place.moveCenter(contentsRect().center());
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(place, FImage);
    }

private:
    QImage FImage;
};

// The window is also the core's view. FCore gets `*this`, so the core's callbacks arrive in the
// private IPreviewView overrides below.
class TPodglad : public QWidget, private editor::IPreviewView {
public:
    TPodglad(QWidget *editor, std::function<void()> restart);
    void Play(const editor::PreviewRecord &record, const QString &lessonDir, const QString &key);

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPlainTextEdit *MakePhrase(const char *name, int phrase);
    QPushButton *MakeButton(const char *name, const QString &text, const QString &what);
    // Any number other than 1 selects the second phrase.
    QPlainTextEdit *Phrase(int phrase) const { return phrase == 1 ? FFraza1 : FFraza2; }
    void Note(const QString &text);
    // IPreviewView
    void PreviewStarted(const QString &lp) override;
    void PictureShown(const std::string &jpeg) override;
    void PhraseShown(int phrase, const QString &text) override;
    void PhraseHidden(int phrase) override;
    void SoundMissing(int phrase, const QString &name) override;
    void SoundFailed(int phrase, const QString &reason) override;
    void PreviewEnded() override;

    // Constructed before the widgets exist, as members are built in declaration order. The widgets
    // are created in the constructor body, before any Play can start the core.
    editor::RecordPreview FCore{*this};
    std::function<void()> FRestart;
    QStringList FNotes;
    TPreviewPicture *FObraz = nullptr;
    QPlainTextEdit *FFraza1 = nullptr, *FFraza2 = nullptr;
    QLabel *FUwagi = nullptr;
    QPushButton *FJeszcze = nullptr, *FZamknij = nullptr;
};

// A top-level window owned by the editor, so parentWidget() is the editor in eventFilter and
// closeEvent. The restart callback is what F5 and „Jeszcze raz” run.
TPodglad::TPodglad(QWidget *editor, std::function<void()> restart)
    : QWidget(editor, Qt::Window), FRestart(std::move(restart))
{
    setObjectName(QLatin1String(kPreviewName));
    setWindowTitle(QStringLiteral("Podgląd"));
    resize(480, 480);
    auto *box = new QVBoxLayout(this);
    FObraz = new TPreviewPicture(this);
    box->addWidget(FObraz, 1);
    FFraza1 = MakePhrase("Fraza1", 1);
    FFraza2 = MakePhrase("Fraza2", 2);
    box->addWidget(FFraza1);
    box->addWidget(FFraza2);
    FUwagi = new QLabel(this);
    FUwagi->setObjectName(QStringLiteral("lblUwagi"));
    FUwagi->setWordWrap(true);
    FUwagi->setAccessibleName(QStringLiteral("Uwagi podglądu"));
    box->addWidget(FUwagi);
    auto *buttons = new QHBoxLayout;
    FJeszcze = MakeButton("btnJeszczeRaz", QStringLiteral("Jeszcze raz (F5)"),
                          QStringLiteral("Odtwarza podgląd rekordu od początku"));
    FZamknij = MakeButton("btnZamknijPodglad", QStringLiteral("Zamknij (Esc)"),
                          QStringLiteral("Kończy podgląd i zatrzymuje dźwięk"));
    buttons->addStretch(1);
    buttons->addWidget(FJeszcze);
    buttons->addWidget(FZamknij);
    box->addLayout(buttons);
    connect(FJeszcze, &QPushButton::clicked, this, [this] { platform::guarded([this] { FRestart(); }); });
    connect(FZamknij, &QPushButton::clicked, this, &QWidget::close);
    // Watching the editor lets the preview end when the editor hides, not only when this window is
    // closed.
    editor->installEventFilter(this);
}

// The editor leaving the screen ends the preview with it, its sound too.
bool TPodglad::eventFilter(QObject *o, QEvent *e)
{
    if (o == parentWidget() && e->type() == QEvent::Hide) {
        FCore.Stop();
        hide();
    }
    // The base result is returned, so the hide still reaches the editor unchanged.
    return QWidget::eventFilter(o, e);
}

// The keys come as a dialog takes them: the read-only phrases and the buttons pass them
// on, and no second F5 command stands beside the editor's own.
void TPodglad::keyPressEvent(QKeyEvent *e)
{
    // Only a bare Esc or F5 is taken here. With any modifier held, the key goes on to QWidget's
    // default handling.
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_F5) {
        platform::guarded([this] { FRestart(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

QPlainTextEdit *TPodglad::MakePhrase(const char *name, int phrase)
{
    // A read-only text that takes the focus is what screen readers say when a phrase appears.
    auto *t = new QPlainTextEdit(this);
    t->setObjectName(QLatin1String(name));
    t->setAccessibleName(QStringLiteral("Fraza %1").arg(phrase));
    t->setReadOnly(true);
    t->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    t->setTabChangesFocus(true);
    t->setFocusPolicy(Qt::StrongFocus);
    QFont f = t->font();
    // pointSize() is -1 when the font is set in pixels, so the floor of 9 gives 14 then. A
    // 10-point font becomes 15.
    f.setPointSize(std::max(f.pointSize(), 9) + 5);
    f.setBold(true);
    t->setFont(f);
    // Room for three lines of the enlarged bold font plus 12 pixels for the frame and margins.
    // Longer phrases scroll inside the box.
    t->setFixedHeight(QFontMetrics(f).lineSpacing() * 3 + 12);
    // Phrases stay hidden until the core shows them.
    t->hide();
    return t;
}

QPushButton *TPodglad::MakeButton(const char *name, const QString &text, const QString &what)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    b->setAccessibleDescription(what);
    b->setToolTip(what);
    return b;
}

void TPodglad::Play(const editor::PreviewRecord &record, const QString &lessonDir, const QString &key)
{
    // The window is fitted to the screen only when it appears. A replay into a window already open
    // leaves it where the user put it.
    const bool first = !isVisible();
    show();
    if (first)
        platform::fitOnScreen(this);
    raise();
    activateWindow();
    // Starting again while a preview plays leaves what happens to the old run to the core.
    FCore.Start(record, lessonDir, key);
}

void TPodglad::closeEvent(QCloseEvent *e)
{
    // Stopping the core first means the sound ends together with the window.
    FCore.Stop();
    QWidget::closeEvent(e);
    // The keyboard goes back where the work is.
    if (QWidget *editor = parentWidget(); editor && editor->isVisible()) {
        editor->raise();
        editor->activateWindow();
    }
}

void TPodglad::Note(const QString &text)
{
    // Notes accumulate over one run, each on its own line. PreviewStarted clears them.
    FNotes << text;
    FUwagi->setText(FNotes.join(QLatin1Char('\n')));
    FUwagi->show();
    platform::announce(FUwagi, FUwagi->text());
}

void TPodglad::PreviewStarted(const QString &lp)
{
    // A blank Lp. leaves the plain title, otherwise it is appended after a dash.
    setWindowTitle(lp.trimmed().isEmpty() ? QStringLiteral("Podgląd") : QStringLiteral("Podgląd – %1").arg(lp));
    FNotes.clear();
    FUwagi->clear();
    FUwagi->setAccessibleName(QStringLiteral("Uwagi podglądu"));
    FUwagi->hide();
    // Each run starts with both phrases hidden, whatever the previous run left showing.
    for (int phrase : {1, 2})
        PhraseHidden(phrase);
}

void TPodglad::PictureShown(const std::string &jpeg)
{
    if (jpeg.empty()) {
        FObraz->SetPicture(QImage(), QStringLiteral("Rekord nie ma obrazu."));
        return;
    }
    try {
        // A decode failure throws JpegError. Its text is then shown in place of the picture
        // instead of an empty area.
        FObraz->SetPicture(platform::decodeJpeg(QByteArray::fromStdString(jpeg)), QString());
    } catch (const platform::JpegError &e) {
        FObraz->SetPicture(QImage(), QStringLiteral("Obrazu nie da się pokazać: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TPodglad::PhraseShown(int phrase, const QString &text)
{
    QPlainTextEdit *t = Phrase(phrase);
    QString shown = text;
    // Windows line ends become single line breaks before the text is shown.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t->setPlainText(shown);
    t->show();
    // The phrase shown last takes the focus, so it is the one read out.
    t->setFocus(Qt::OtherFocusReason);
}

void TPodglad::PhraseHidden(int phrase)
{
    Phrase(phrase)->hide();
}

void TPodglad::SoundMissing(int phrase, const QString &name)
{
    Note(QStringLiteral("Nie znaleziono dźwięku „%1” frazy %2 w folderze lekcji.").arg(name).arg(phrase));
}

void TPodglad::SoundFailed(int phrase, const QString &reason)
{
    Note(QStringLiteral("Dźwięk frazy %1 nie daje się odtworzyć: %2").arg(phrase).arg(reason));
}

void TPodglad::PreviewEnded()
{
    Note(QStringLiteral("Koniec podglądu. F5 – jeszcze raz, Esc – zamknięcie."));
    // Focus moves to „Jeszcze raz” so that Enter or Space replays at once.
    FJeszcze->setFocus(Qt::OtherFocusReason);
}

} // namespace

// The preview plays what the fields hold now, saved or not. The restart callback calls this method
// again, so a replay also picks up edits made in the meantime.
void TFEdycja::mnuPodgladClick()
{
    editor::PreviewRecord r;
    r.lp = edLp->text();
    r.phrase1 = memoText(memo1);
    r.phrase2 = memoText(Memo2);
    r.sound1 = edMuzyk1->text();
    r.sound2 = edmuzyk2->text();
    r.picture = FSession.Picture();
    const bool noPicture = r.picture.empty() || QByteArray::fromStdString(r.picture) == platform::PlaceholderJpeg();
    // Refused only when both phrases are blank and there is no real picture. One of the three is
    // enough to play.
    if (r.phrase1.trimmed().isEmpty() && r.phrase2.trimmed().isEmpty() && noPicture) {
        FConv->Say(QStringLiteral("Podgląd: pola rekordu są puste. Wybierz rekord z listy albo wpisz frazy, potem F5."));
        return;
    }
    // Looks the preview up by object name. If there is none, the first call creates it and later
    // calls reuse it.
    auto *preview = static_cast<TPodglad *>(findChild<QWidget *>(QLatin1String(kPreviewName)));
    if (!preview)
        preview = new TPodglad(this, [this] { mnuPodgladClick(); });
    // The lesson folder is where sounds are looked for, and edSerial's text is passed as the key.
    preview->Play(r, FConv->LessonFolder(), edSerial->text());
}

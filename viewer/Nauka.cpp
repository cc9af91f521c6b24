#include "Nauka.h"

#include "ViewerCore.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Jpeg.h"
#include "LessonRead.h"
#include "MediaPlayer.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char *const kGradeNames[4] = {"Nie pamiętam", "Trudne", "Dobrze", "Łatwe"};

// "1 dzień", "2 dni", "21 dni".
QString daysText(int days)
{
    return days == 1 ? QStringLiteral("1 dzień") : QStringLiteral("%1 dni").arg(days);
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The learner's options, asked in a dialog of their own.
class StudyOptionsDialog : public QDialog {
public:
    StudyOptionsDialog(const study::Options &o, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("StudyOptions"));
        setWindowTitle(QStringLiteral("Ustawienia nauki"));
        auto *layout = new QVBoxLayout(this);
        auto *direction = new QGroupBox(QStringLiteral("Kierunek"), this);
        auto *dl = new QVBoxLayout(direction);
        const char *names[3] = {"rbPrzod", "rbTyl", "rbSluch"};
        const QString captions[3] = {QStringLiteral("Fraza &1 → fraza 2"), QStringLiteral("Fraza &2 → fraza 1"),
                                     QStringLiteral("&Słuchanie: najpierw nagranie, tekst na żądanie")};
        for (int i = 0; i < 3; ++i) {
            rb[i] = new QRadioButton(captions[i], direction);
            rb[i]->setObjectName(QString::fromLatin1(names[i]));
            rb[i]->setAccessibleName(QString(captions[i]).remove(u'&'));
            dl->addWidget(rb[i]);
        }
        rb[int(o.direction)]->setChecked(true);
        layout->addWidget(direction);
        auto *form = new QFormLayout();
        edNowe = new QSpinBox(this);
        edNowe->setObjectName(QStringLiteral("edNowe"));
        edNowe->setRange(0, study::kMaxNewPerDay);
        edNowe->setValue(o.newPerDay);
        edNowe->setAccessibleName(QStringLiteral("Nowych rekordów dziennie"));
        edRetencja = new QDoubleSpinBox(this);
        edRetencja->setObjectName(QStringLiteral("edRetencja"));
        edRetencja->setRange(study::kMinRetention, study::kMaxRetention);
        edRetencja->setDecimals(2);
        edRetencja->setSingleStep(0.01);
        edRetencja->setValue(o.retention);
        edRetencja->setAccessibleName(QStringLiteral("Zamierzone zapamiętanie"));
        auto *l1 = new QLabel(QStringLiteral("&Nowych rekordów dziennie:"), this);
        l1->setBuddy(edNowe);
        auto *l2 = new QLabel(QStringLiteral("&Zamierzone zapamiętanie (0,70–0,97):"), this);
        l2->setBuddy(edRetencja);
        form->addRow(l1, edNowe);
        form->addRow(l2, edRetencja);
        layout->addLayout(form);
        chkLosowo = new QCheckBox(QStringLiteral("&Losowa kolejność nowych rekordów"), this);
        chkLosowo->setObjectName(QStringLiteral("chkLosowo"));
        chkLosowo->setAccessibleName(QStringLiteral("Losowa kolejność nowych rekordów"));
        chkLosowo->setChecked(o.shuffleNew);
        layout->addWidget(chkLosowo);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
        buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Anuluj"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    study::Options options() const
    {
        study::Options o;
        o.direction = rb[1]->isChecked() ? study::Direction::Backward
                      : rb[2]->isChecked() ? study::Direction::Listening
                                           : study::Direction::Forward;
        o.newPerDay = edNowe->value();
        o.retention = std::clamp(edRetencja->value(), study::kMinRetention, study::kMaxRetention);
        o.shuffleNew = chkLosowo->isChecked();
        return o;
    }

private:
    QRadioButton *rb[3] = {};
    QSpinBox *edNowe = nullptr;
    QDoubleSpinBox *edRetencja = nullptr;
    QCheckBox *chkLosowo = nullptr;
};

} // namespace

StudyLesson readStudyLesson(viewer::ViewerCore &core)
{
    const ISQLiteDatabasePtr db = core.Database();
    if (!db)
        throw std::runtime_error("no lesson open");
    std::optional<lesson::IdentityRow> identity;
    try {
        identity = lesson::readIdentity(*db);
    } catch (const std::exception &) {
        // a lesson without the identity table is known by its path
    }
    StudyLesson l;
    for (const lesson::RecordKey &k : lesson::readRecordOrder(*db))
        l.order.push_back(k.ID);
    const QFileInfo file(core.LessonFile());
    l.title = identity ? platform::fromAnsi(identity->lekcja).trimmed() : QString();
    if (l.title.isEmpty())
        l.title = file.fileName();
    l.key = study::lessonKey(identity, file.absoluteFilePath());
    return l;
}

TFNauka::TFNauka(viewer::ViewerCore &core, std::unique_ptr<study::ProgressStore> store,
                 StudyLesson lesson, QWidget *parent)
    : QWidget(parent, Qt::Window), FCore(core), FStore(std::move(store)), FLesson(std::move(lesson))
{
    setObjectName(QStringLiteral("FNauka"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Nauka – %1").arg(FLesson.title));
    setAccessibleName(windowTitle());

    FLessonId = FStore->lessonId(FLesson.key, true);
    const QDateTime now = study::nowUtc();
    FSession = std::make_unique<study::Session>(*FStore, FLessonId, FLesson.order, FStore->options(),
                                                 now.toMSecsSinceEpoch(), study::localDay(now),
                                                 std::uint64_t(now.toMSecsSinceEpoch()));
    FReplayBack.setEnabled(false);
    FReplayBack.OnTimer = [this] {
        FReplayBack.setEnabled(false);
        PlaySound(FBackSound);
    };

    auto *layout = new QVBoxLayout(this);
    lblStan = new QLabel(this);
    lblStan->setObjectName(QStringLiteral("lblStan"));
    lblStan->setAccessibleName(QStringLiteral("Stan nauki"));
    layout->addWidget(lblStan);
    imgObraz = new QLabel(this);
    imgObraz->setObjectName(QStringLiteral("imgObraz"));
    imgObraz->setAccessibleName(QStringLiteral("Obraz rekordu"));
    imgObraz->setAlignment(Qt::AlignCenter);
    imgObraz->setMinimumSize(480, 300);
    layout->addWidget(imgObraz, 1);
    QFont big = font();
    big.setPointSize(18);
    lblPrzod = new QLabel(this);
    lblPrzod->setObjectName(QStringLiteral("lblPrzod"));
    lblPrzod->setAccessibleName(QStringLiteral("Fraza"));
    lblTyl = new QLabel(this);
    lblTyl->setObjectName(QStringLiteral("lblTyl"));
    lblTyl->setAccessibleName(QStringLiteral("Odpowiedź"));
    for (QLabel *l : {lblPrzod, lblTyl}) {
        l->setFont(big);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        layout->addWidget(l);
    }
    QPalette answer = lblTyl->palette();
    answer.setColor(QPalette::WindowText, QColor(0x1a, 0x4f, 0x8b));
    lblTyl->setPalette(answer);

    btnPokaz = button(this, "btnPokaz", QStringLiteral("Pokaż odpowiedź (Spacja)"));
    connect(btnPokaz, &QPushButton::clicked, this, [this] { ShowAnswer(); });
    layout->addWidget(btnPokaz);
    auto *grades = new QHBoxLayout();
    const char *names[4] = {"btnOcena1", "btnOcena2", "btnOcena3", "btnOcena4"};
    for (int g = 1; g <= 4; ++g) {
        btnOcena[g - 1] = button(this, names[g - 1], QString::fromUtf8(kGradeNames[g - 1]));
        btnOcena[g - 1]->setToolTip(QStringLiteral("Klawisz %1").arg(g));
        connect(btnOcena[g - 1], &QPushButton::clicked, this, [this, g] { Grade(g); });
        grades->addWidget(btnOcena[g - 1]);
    }
    layout->addLayout(grades);
    auto *bottom = new QHBoxLayout();
    btnPowtorz = button(this, "btnPowtorz", QStringLiteral("Powtórz nagranie (R)"));
    connect(btnPowtorz, &QPushButton::clicked, this, [this] { Replay(); });
    btnUstawienia = button(this, "btnUstawienia", QStringLiteral("&Ustawienia nauki…"));
    connect(btnUstawienia, &QPushButton::clicked, this, [this] { ChooseOptions(); });
    btnKoniec = button(this, "btnKoniec", QStringLiteral("Zakończ (Esc)"));
    connect(btnKoniec, &QPushButton::clicked, this, [this] { EndSession(); });
    bottom->addWidget(btnPowtorz);
    bottom->addStretch(1);
    bottom->addWidget(btnUstawienia);
    bottom->addWidget(btnKoniec);
    layout->addLayout(bottom);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(720, 640);
    ShowCard();
}

TFNauka::~TFNauka()
{
    FReplayBack.setEnabled(false);
}

void TFNauka::ShowStatus()
{
    const study::Summary s = FSession->summary(0);
    lblStan->setText(QStringLiteral("Do powtórki: %1 · Nowe: %2 · Ocenione: %3")
                         .arg(FSession->dueLeft())
                         .arg(FSession->newLeft())
                         .arg(s.reviewed));
}

void TFNauka::UpdateGradeButtons()
{
    const bool open = !FSession->finished();
    const int today = study::today();
    for (int g = 1; g <= 4; ++g) {
        QString caption = QString::fromUtf8(kGradeNames[g - 1]);
        if (open)
            caption += QStringLiteral(" · ")
                       + (g == study::kAgain ? QStringLiteral("za chwilę") : daysText(FSession->previewDays(g, today)));
        btnOcena[g - 1]->setText(caption);
        btnOcena[g - 1]->setAccessibleName(caption);
        btnOcena[g - 1]->setEnabled(open && FAnswerShown);
    }
}

void TFNauka::ShowCard()
{
    FAnswerShown = false;
    FReplayBack.setEnabled(false);
    FFrontText.clear();
    FBackText.clear();
    FFrontSound.clear();
    FBackSound.clear();
    FHasPicture = false;
    imgObraz->clear();
    lblTyl->clear();
    std::optional<lesson::Record> record;
    // Records deleted from the lesson since the sitting began are passed over.
    while (!FSession->finished() && !(record = lesson::readRecord(*FCore.Database(), FSession->current().record)))
        FSession->skip();
    ShowStatus();
    if (!record) {
        lblPrzod->setText(QStringLiteral("Na dziś to wszystko. Esc kończy naukę i pokazuje podsumowanie."));
        btnPokaz->setEnabled(false);
        btnPowtorz->setEnabled(false);
        UpdateGradeButtons();
        return;
    }
    const viewer::RecordBuffer &b = FCore.Buffer();
    auto text = [&b](const std::string &bytes) { return b.Decode(platform::fromAnsi(bytes)); };
    auto sound = [&](const std::string &bytes) {
        return platform::resolveSoundFile(FCore.LessonDir(), text(bytes));
    };
    const QString w1 = text(record->werset1), w2 = text(record->werset2);
    const QString s1 = sound(record->muzyk1), s2 = sound(record->muzyk2);
    const study::Direction d = FSession->options().direction;
    if (d == study::Direction::Backward) {
        FFrontText = w2;
        FBackText = w1;
        FFrontSound = s2;
        FBackSound = s1;
    } else {
        FFrontText = w1;
        FBackText = d == study::Direction::Listening ? w1 + u'\n' + w2 : w2;
        FFrontSound = s1;
        FBackSound = s2;
    }
    if (!record->picture.empty()) {
        try {
            const QImage image = platform::decodeJpeg(QByteArray::fromStdString(record->picture));
            if (!image.isNull()) {
                imgObraz->setPixmap(QPixmap::fromImage(image.scaled(
                    QSize(480, 360).boundedTo(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                FHasPicture = true;
            }
        } catch (const std::exception &) {
            // a broken picture: the record is studied with what it has
        }
    }
    if (d == study::Direction::Listening) {
        imgObraz->setVisible(false);
        lblPrzod->setText(QStringLiteral("Posłuchaj nagrania (R – jeszcze raz), potem Spacja."));
    } else {
        imgObraz->setVisible(true);
        lblPrzod->setText(FFrontText);
    }
    btnPokaz->setEnabled(true);
    btnPowtorz->setEnabled(true);
    UpdateGradeButtons();
    PlaySound(FFrontSound);
}

void TFNauka::ShowAnswer()
{
    if (FSession->finished() || FAnswerShown)
        return;
    FAnswerShown = true;
    FReplayBack.setEnabled(false);
    imgObraz->setVisible(true);
    lblTyl->setText(FBackText);
    btnPokaz->setEnabled(false);
    UpdateGradeButtons();
    // The focus leaves the buttons, so a second Space does not grade by accident.
    setFocus();
    PlaySound(FBackSound);
}

void TFNauka::Grade(int grade)
{
    if (FSession->finished() || !FAnswerShown || grade < 1 || grade > 4)
        return;
    const QDateTime now = study::nowUtc();
    try {
        FSession->grade(grade, now.toMSecsSinceEpoch(), study::localDay(now));
    } catch (const study::StoreError &e) {
        platform::showError(this, QStringLiteral("Ocena nie została zapisana; spróbuj jeszcze raz. ") + e.message());
        return;
    }
    ShowCard();
}

void TFNauka::Replay()
{
    if (FSession->finished())
        return;
    const long long frontMs = PlaySound(FFrontSound);
    if (!FAnswerShown || FBackSound.isEmpty())
        return;
    if (frontMs <= 0) {
        PlaySound(FBackSound);
        return;
    }
    FReplayBack.setInterval(int(frontMs) + viewer::timing::kAfterSoundMs);
    FReplayBack.setEnabled(true);
}

long long TFNauka::PlaySound(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    platform::IMediaPlayer &player = FCore.Player();
    try {
        player.setFileName(path);
        player.open();
        const long long ms = player.lengthMs();
        player.play();
        return ms;
    } catch (const std::exception &) {
        // a sound that does not play: the record is studied without it
        return 0;
    }
}

QString TFNauka::SummaryText() const
{
    const study::Summary s = FSession->summary(study::nowUtc().toMSecsSinceEpoch());
    const long long seconds = s.ms / 1000;
    return QStringLiteral("Koniec nauki.\nPowtórzone: %1\nNowe: %2\nZapamiętane: %3 %\nCzas: %4 min %5 s")
        .arg(s.reviewed)
        .arg(s.newRecords)
        .arg(s.rememberedPercent())
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TFNauka::EndSession()
{
    close();
}

void TFNauka::closeEvent(QCloseEvent *e)
{
    FReplayBack.setEnabled(false);
    if (!FSummaryShown) {
        FSummaryShown = true;
        FCore.Player().close();
        platform::showInfo(this, SummaryText());
    }
    QWidget::closeEvent(e);
}

void TFNauka::ChooseOptions()
{
    StudyOptionsDialog dialog(FSession->options(), this);
    if (platform::execModal(&dialog) != QDialog::Accepted)
        return;
    const study::Options o = dialog.options();
    try {
        FStore->saveOptions(o);
    } catch (const study::StoreError &e) {
        platform::showError(this, QStringLiteral("Ustawienia nauki nie zostały zapamiętane. ") + e.message());
    }
    FSession->setOptions(o, study::today());
    ShowCard();
}

bool TFNauka::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FAnswerShown) {
            ShowAnswer();
        } else if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget());
                   b && b->window() == this && b->isEnabled()) {
            b->click();   // a button reached with Tab
        }
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
        Grade(key - Qt::Key_0);
        return true;
    case Qt::Key_R:
        Replay();
        return true;
    case Qt::Key_Escape:
        EndSession();
        return true;
    default:
        return false;
    }
}

void TFNauka::keyPressEvent(QKeyEvent *e)
{
    if (!HandleKey(e->key(), e->modifiers()))
        QWidget::keyPressEvent(e);
}

bool TFNauka::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (HandleKey(k->key(), k->modifiers()))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

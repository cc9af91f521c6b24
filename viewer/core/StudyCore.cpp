/*
 * Runs a study sitting over the open lesson. readStudyLesson gathers the title, the record order
 * and the lookup, reusing work for a list it has already seen. StudyCore then opens the lesson in
 * the progress store, builds a Session, and drives a card cycle. ShowCard reads the session's
 * current record, LoadCard splits it into prompt, hidden answer and sounds by direction,
 * ShowAnswer reveals the answer, and Grade records a grade and moves on. Each action that changes
 * the session ends in ShowCard, which sends the view a new status and card.
 */
#include "StudyCore.h"

#include "ViewerCore.h"

#include "Clock.h"
#include "Grades.h"
#include "LessonRead.h"
#include "SoundPath.h"
#include "TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace viewer {

namespace {

// "1 dzień", "2 dni", "21 dni".
QString daysText(int days)
{
    // Only exactly 1 takes the singular; 0 gives '0 dni'.
    return days == 1 ? QStringLiteral("1 dzień") : QStringLiteral("%1 dni").arg(days);
}

// Turns a Julian day number into an ISO date, used for the next due day in HistoryText.
QString dayText(int julianDay) { return QDate::fromJulianDay(julianDay).toString(QStringLiteral("yyyy-MM-dd")); }

const char *const kListenPrompt = "Posłuchaj nagrania (R – jeszcze raz), potem Spacja.";

} // namespace

// Holds one record's decoded phrases w1 and w2 and its resolved sound paths s1 and s2. A sound
// path is empty when no file is found.
struct CardTexts {
    QString w1, w2, s1, s2;
};

namespace {

// What the study takes from one list read: the list never changes once read (a new
// read is a new object), so its order and digest are worked out once for every sitting
// and „Postępy” after it. Holds the list only weakly: a closed lesson's list goes.
struct ListStudyView {
    // Weak, so the cache never keeps a closed lesson's list alive; an expired pointer matches
    // nothing.
    std::weak_ptr<const lesson::ListRows> rows;
    std::vector<std::int64_t> order;
    std::uint64_t digest = 0;
};

// One cache for the whole program, so only the most recently studied list is remembered.
ListStudyView &lastListView()
{
    static ListStudyView view;
    return view;
}

// Compares ownership, not contents: a list read again is a different owner and misses the cache.
bool sameList(const std::weak_ptr<const lesson::ListRows> &a, const std::shared_ptr<const lesson::ListRows> &b)
{
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

// Throws when no database is open. If the shown list is empty but the database has records, the
// list is read here instead.
StudyLesson readStudyLesson(ViewerCore &core)
{
    const ISQLiteDatabasePtr db = core.Database();
    if (!db)
        throw std::runtime_error("no lesson open");
    const std::optional<lesson::IdentityRow> identity = study::studyIdentity(core.Rows(), *db);
    StudyLesson l;
    std::shared_ptr<const lesson::ListRows> rows = core.SharedRows();
    if (rows->empty() && lesson::hasRecords(*db)) {
        // The list could not be shown: the study reads it for itself.
        rows = std::make_shared<const lesson::ListRows>(lesson::readList(*db));
    }
    const QFileInfo file(core.LessonFile());
    // The title is the identity's lesson name, trimmed. When that is missing or blank, the file
    // name is used.
    l.title = identity ? platform::fromAnsi(identity->lekcja).trimmed() : QString();
    if (l.title.isEmpty())
        l.title = file.fileName();
    const QString path = file.absoluteFilePath();
    // Captures core by reference, so it must not run after the core is gone. StudyCore drops the
    // prints callback once the lesson is open.
    study::PhraseDecoder decode = [&core](std::string_view stored) {
        return core.Buffer().Decode(platform::fromAnsi(std::string(stored)));
    };
    ListStudyView &known = lastListView();
    // On a cache hit, order and digest are reused and prints stays a deferred call that builds the
    // full lookup only when invoked.
    if (sameList(known.rows, rows)) {
        l.order = known.order;
        l.lookup.keys = study::lessonKeys(identity, path);
        l.lookup.digest = known.digest;
        // Wanted only when the list changed or the lesson is not known by its keys:
        // the lookup is made whole then.
        l.lookup.prints = [rows, identity, path, decode] {
            return study::lessonLookup(rows, identity, path, decode).prints();
        };
        return l;
    }
    l.order = study::studyOrder(*rows);
    l.lookup = study::lessonLookup(rows, identity, path, std::move(decode));
    // On a cache miss, everything is worked out and this list becomes the remembered one.
    known = ListStudyView{rows, l.order, l.lookup.digest};
    return l;
}

StudyCore::StudyCore(ViewerCore &core, IStudyView &view, std::unique_ptr<study::ProgressStore> store,
                     StudyLesson lesson)
    : FCore(core), FView(view), FStore(std::move(store)), FLesson(std::move(lesson))
{
    const study::OpenedLesson opened = FStore->openLesson(FLesson.lookup, true);
    // This id keys every later store call: options, held records, release and history.
    FLessonId = opened.id;
    // The decoder reads the viewer's password: not needed past the opening.
    FLesson.lookup.prints = nullptr;
    const QDateTime now = study::nowUtc();
    // A single reading of now supplies the start time, the local day and the last argument, so the
    // three agree.
    FSession = std::make_unique<study::Session>(*FStore, FLessonId, std::move(FLesson.order),
                                                FStore->options(FLessonId), now.toMSecsSinceEpoch(),
                                                study::localDay(now), std::uint64_t(now.toMSecsSinceEpoch()));
    FReplayBack.setEnabled(false);
    // A one-shot timer: it disables itself, then plays the back sound queued by Replay.
    FReplayBack.OnTimer = [this] {
        FReplayBack.setEnabled(false);
        PlaySound(FBackSound);
    };
}

// Stops a pending replay, because the timer's handler captures this object.
StudyCore::~StudyCore() { FReplayBack.setEnabled(false); }

void StudyCore::Start()
{
    if (ReadOnly())
        FView.Notice(QStringLiteral("Plik postępów „%1” jest tylko do odczytu: możesz się uczyć, ale oceny "
                                    "nie zostaną zapisane.")
                         .arg(FStore->path()));
    ShowCard();
}

QString StudyCore::StatusText() const
{
    // Only the reviewed count of this summary is used.
    const study::Summary s = FSession->summary(0);
    QString text = QStringLiteral("Do powtórki: %1 · Nowe: %2 · Ocenione: %3")
                       .arg(FSession->dueLeft())
                       .arg(FSession->newLeft())
                       .arg(s.reviewed);
    if (FSession->dueLater() > 0)
        text += QStringLiteral(" · Na kolejne dni: %1").arg(FSession->dueLater());
    if (ReadOnly())
        text += QStringLiteral(" · oceny nie są zapisywane");
    return text;
}

// Gives, for example, '<name> · za chwilę' for the again grade and '<name> · 3 dni' for another
// grade, using the session's preview. Once the session is finished, only the bare name is shown.
QString StudyCore::GradeCaption(int grade) const
{
    QString caption = QString::fromUtf8(study::gradeName(grade));
    if (!FSession->finished())
        caption += QStringLiteral(" · ")
                   + (grade == study::kAgain ? QStringLiteral("za chwilę")
                                             : daysText(FSession->previewDays(grade, study::today())));
    return caption;
}

// Empty when the record names no sound or the name decodes to blanks. The missing-file notice is
// given at most once per StudyCore.
QString StudyCore::FindSound(const std::string &stored, const QString &decoded)
{
    if (stored.empty() || decoded.trimmed().isEmpty())
        return {};
    // The show's rule: the lesson's own folder, names as Windows wrote them.
    const QString path = platform::resolveSoundFile(FCore.Buffer().lblDir, decoded);
    if (path.isEmpty() && !FMissingSaid) {
        FMissingSaid = true;
        FView.Notice(QStringLiteral("Nie ma nagrania „%1” w folderze lekcji (%2). Nauka trwa bez niego; "
                                    "ta wiadomość nie wróci do końca nauki.")
                         .arg(decoded, FCore.Buffer().lblDir));
    }
    return path;
}

void StudyCore::ShowCard()
{
    // Clears everything from the previous card first, so nothing carries over to the end screen.
    FReplayBack.setEnabled(false);
    FCard = StudyCard{};
    FFrontSound.clear();
    FBackSound.clear();
    FPrint.reset();
    std::optional<lesson::Record> record;
    // Records deleted from the lesson since the sitting began are passed over.
    while (!FSession->finished() && !(record = lesson::readRecord(*FCore.Database(), FSession->current().record)))
        FSession->skip();
    FView.StatusChanged(StatusText());
    // With no readable record left, the card stays closed and only the end prompt shows.
    if (!record) {
        FCard.prompt = QStringLiteral("Na dziś to wszystko. Esc kończy naukę i pokazuje podsumowanie.");
        FView.CardChanged(FCard);
        return;
    }
    const RecordBuffer &b = FCore.Buffer();
    auto text = [&b](const std::string &bytes) { return b.Decode(platform::fromAnsi(bytes)); };
    CardTexts t{text(record->werset1), text(record->werset2), {}, {}};
    t.s1 = FindSound(record->muzyk1, text(record->muzyk1));
    t.s2 = FindSound(record->muzyk2, text(record->muzyk2));
    FPrint = study::RecordPrint{record->ID, study::phrasePrint(t.w1), study::phrasePrint(t.w2)};
    FCard.open = true;
    FCard.record = record->ID;
    FCard.lp = platform::fromAnsi(record->lp);
    FCard.isNew = FSession->current().isNew;
    // The picture bytes are moved into the card; the record is not used after this.
    FCard.picture = std::move(record->picture);
    LoadCard(t);
    FView.CardChanged(FCard);
    // Plays the front sound, if there is one, as the card appears.
    PlaySound(FFrontSound);
}

void StudyCore::LoadCard(const CardTexts &t)
{
    const study::Options &o = FSession->options();
    // Listening mode sets no back sound, so ShowAnswer plays nothing and Replay never queues a
    // second sound.
    if (o.direction == study::Direction::Listening) {
        // Hear the phrase being learned, recall what it means.
        const bool second = o.learned == 2;
        // learned == 2 studies phrase 2 and answers with phrase 1; any other value studies phrase
        // 1.
        const QString &learned = second ? t.w2 : t.w1, &known = second ? t.w1 : t.w2;
        FFrontSound = second ? t.s2 : t.s1;
        FCard.listening = true;
        FCard.pictureShown = false;
        FCard.prompt = FFrontSound.isEmpty() ? QStringLiteral("Brak nagrania. Przeczytaj: %1").arg(learned)
                                             : QString::fromUtf8(kListenPrompt);
        FAnswerPrompt = learned;
        FCard.answer = known;
    } else {
        // Phrase 1 asks for phrase 2, or the other way round.
        const bool back = o.direction == study::Direction::Backward;
        // Forward asks with phrase 1 and sound 1; backward swaps both phrases and both sounds.
        FCard.prompt = FAnswerPrompt = back ? t.w2 : t.w1;
        FCard.answer = back ? t.w1 : t.w2;
        FFrontSound = back ? t.s2 : t.s1;
        FBackSound = back ? t.s1 : t.s2;
    }
    FCard.sound = !FFrontSound.isEmpty();
    // The answer waits until asked for.
    FAnswerText = FCard.answer;
    FCard.answer.clear();
}

void StudyCore::ShowAnswer()
{
    // Works only once per open card, and not after the session ends.
    if (FSession->finished() || !FCard.open || FCard.answerShown)
        return;
    FReplayBack.setEnabled(false);
    FCard.answerShown = true;
    FCard.pictureShown = true;
    // Listening: the prompt gives way to what was heard.
    FCard.prompt = FAnswerPrompt;
    FCard.answer = FAnswerText;
    FView.CardChanged(FCard);
    PlaySound(FBackSound);
}

void StudyCore::Grade(int grade)
{
    // Accepts grades 1 to 4, and only after the answer is shown. The session receives the time and
    // local day of the grade along with the record's print.
    if (FSession->finished() || !FCard.answerShown || grade < 1 || grade > 4)
        return;
    const QDateTime now = study::nowUtc();
    FSession->grade(grade, now.toMSecsSinceEpoch(), study::localDay(now), FPrint);
    ShowCard();
}

void StudyCore::Undo()
{
    // Undo is left to the session; the card is then rebuilt from the session's current record.
    if (!FSession->canUndo())
        return;
    FSession->undo();
    ShowCard();
}

void StudyCore::PutAside()
{
    if (FSession->finished() || !FCard.open)
        return;
    FSession->putAside(study::today());
    ShowCard();
}

void StudyCore::Suspend()
{
    if (FSession->finished() || !FCard.open)
        return;
    FSession->suspend();
    ShowCard();
}

// Counts only held entries whose until mark is kSuspended.
int StudyCore::SuspendedCount()
{
    int n = 0;
    for (const study::Held &h : FStore->held(FLessonId, study::today()))
        n += h.until == study::kSuspended;
    return n;
}

// With a read-only store nothing is released, but the suspended records are still counted. The
// current options are then reapplied for today and the card is rebuilt.
int StudyCore::ReleaseSuspended()
{
    int n = 0;
    for (const study::Held &h : FStore->held(FLessonId, study::today()))
        if (h.until == study::kSuspended) {
            if (!ReadOnly())
                FStore->release(FLessonId, h.record);
            ++n;
        }
    if (n > 0) {
        FSession->setOptions(FSession->options(), study::today());
        ShowCard();
    }
    return n;
}

// Always replays the front sound. After the answer it also queues the back sound: a 1800 ms front
// starts the back 1800 ms plus kAfterSoundMs later. A length of 0 plays the back sound at once.
void StudyCore::Replay()
{
    if (FSession->finished() || !FCard.open)
        return;
    const long long frontMs = PlaySound(FFrontSound);
    if (!FCard.answerShown || FBackSound.isEmpty())
        return;
    if (frontMs <= 0) {
        PlaySound(FBackSound);
        return;
    }
    FReplayBack.setInterval(int(frontMs) + timing::kAfterSoundMs);
    FReplayBack.setEnabled(true);
}

// Options are saved only to a writable store, but they apply to this sitting either way.
void StudyCore::SetOptions(const study::Options &options)
{
    if (!ReadOnly())
        FStore->saveOptions(FLessonId, options);
    FSession->setOptions(options, study::today());
    ShowCard();
}

// Cancels a queued back sound and closes the core's player.
void StudyCore::Stop()
{
    FReplayBack.setEnabled(false);
    FCore.Player().close();
}

// Returns the sound's length in ms, or 0 when there is no file or the player throws. Replay treats
// 0 as an unknown length.
long long StudyCore::PlaySound(const QString &path)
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

QString StudyCore::SummaryText() const
{
    // 125000 ms reads as '2 min 05 s'; the seconds are zero-padded to two digits.
    const study::Summary s = FSession->summary(study::nowUtc().toMSecsSinceEpoch());
    const long long seconds = s.ms / 1000;
    return QStringLiteral("Koniec nauki.\nPowtórzone: %1\nNowe: %2\nZapamiętane: %3 %\nCzas: %4 min %5 s")
        .arg(s.reviewed)
        .arg(s.newRecords)
        .arg(s.rememberedPercent())
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString StudyCore::HistoryText()
{
    if (!FCard.open)
        return QStringLiteral("Brak rekordu do pokazania.");
    QString out = QStringLiteral("Rekord %1 (lp %2)\n").arg(FCard.record).arg(FCard.lp);
    const std::vector<study::Review> reviews = FStore->history(FLessonId, FCard.record);
    if (reviews.empty())
        out += QStringLiteral("Nowy rekord: jeszcze bez powtórek.\n");
    // One line per stored review: local time, grade name, and stability to one decimal place.
    for (const study::Review &r : reviews)
        out += QStringLiteral("%1  %2  (stabilność %3 dni)\n")
                   .arg(QDateTime::fromMSecsSinceEpoch(r.timeMs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        QString::fromUtf8(study::gradeName(r.grade)))
                   .arg(r.stability, 0, 'f', 1);
    const study::Card c = FSession->currentCard();
    // A next due day is shown only for a card reviewed at least once.
    if (c.reps > 0)
        out += QStringLiteral("Następna powtórka: %1\n").arg(dayText(c.due));
    return out;
}

} // namespace viewer

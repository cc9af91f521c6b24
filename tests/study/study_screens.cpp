// Makes docs/nauka.png and docs/postepy.png: the sample lesson studied over four weeks
// on a set calendar, then the study window with an answer shown and "Postępy".
// Usage: study_screens LESSON.db OUTPUT_FOLDER (under a virtual X server).
#include "Viewer.h"
#include "ViewerCore.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Nauka.h"
#include "Postepy.h"
#include "ProgramFolder.h"
#include "Store.h"
#include "Timer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Message boxes answered at once: the sittings' summaries are not waited for.
class Quiet : public platform::IDialogs {
public:
    // Every box is answered Ok at once; the file, colour and font choosers return an empty
    // optional, as if cancelled.
    platform::MsgResult message(QWidget *, platform::MsgKind, const QString &, const QString &,
                                platform::MsgButtons) override { return platform::MsgResult::Ok; }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> saveFile(QWidget *, const QString &, const QString &, const QString &,
                                    const QString &) override { return {}; }
    std::optional<QColor> chooseColor(QWidget *, const QColor &) override { return {}; }
    std::optional<QFont> chooseFont(QWidget *, const QFont &) override { return {}; }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    // XDG_DATA_HOME and the program folder point into this temporary folder before any progress
    // store is opened or the viewer is created.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane")).toUtf8());
    platform::setProgramFolder(dir.path());
    platform::useManualClock();
    platform::setDialogs(std::make_shared<Quiet>());
    // The wall clock reads now by reference, so each addDays in the loop moves it: 27 steps from
    // 27 days back leave it at today's 08:00.
    QDateTime now(QDate::currentDate().addDays(-27), QTime(8, 0), Qt::LocalTime);
    study::setWallClock([&now] { return now; });
    const QString lesson = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    {
        // Scoped so this store is closed before the viewer opens the same progress file.
        study::ProgressStore store(study::defaultStorePath());
        store.saveOptions({study::Direction::Forward, 3, 0.9, false});
    }
    createViewerWindows();
    viewer::RecordBuffer &b = FMain->Core().Buffer();
    b.lblBaza = lesson;
    b.lblDir = QFileInfo(lesson).absolutePath();
    // Filling in the buffer's lesson path and folder and then calling the click handler opens the
    // lesson as if it were chosen in the window.
    FMain->Core().lblBazaClick();
    QAction *ucz = FMain->findChild<QAction *>(QStringLiteral("mnuUcz"));
    platform::setModalHook([](QDialog *) { return int(QDialog::Accepted); });
    // Four weeks of sittings: mostly remembered, now and then forgotten.
    int n = 0;
    for (int day = 0; day < 27; ++day, now = now.addDays(1)) {
        // Days 5, 11, 17 and 23 are skipped, so 23 sittings fall on the 27 days.
        if (day % 6 == 5)
            continue;
        ucz->trigger();
        TFNauka *w = FMain->StudyWindow();
        for (int i = 0; i < 40 && !w->Session().finished(); ++i) {
            w->ShowAnswer();
            // n counts grades across all sittings: multiples of 5 get 1, other multiples of 7 get
            // 2, other multiples of 3 get 4, and the rest get 3. So n = 35 gets 1 and n = 21 gets
            // 2.
            w->Grade(++n % 5 == 0 ? 1 : n % 7 == 0 ? 2 : n % 3 == 0 ? 4 : 3);
        }
        w->close();
        QCoreApplication::processEvents();
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    ucz->trigger();
    TFNauka *w = FMain->StudyWindow();
    w->show();
    w->ShowAnswer();
    // The pause lets the shown window lay out and paint before it is grabbed.
    QTest::qWait(300);
    w->grab().save(out.filePath(QStringLiteral("nauka.png")));
    w->hide();
    // This hook shows the Postępy dialog, gives it time to draw, saves it and returns Rejected, so
    // the menu action returns.
    platform::setModalHook([&out](QDialog *d) {
        d->show();
        QTest::qWait(500);
        d->grab().save(out.filePath(QStringLiteral("postepy.png")));
        return int(QDialog::Rejected);
    });
    FMain->findChild<QAction *>(QStringLiteral("mnuPostepy"))->trigger();
    destroyViewerWindows();
    return 0;
}

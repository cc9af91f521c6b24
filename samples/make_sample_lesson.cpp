// Writes the bundled sample lesson through the lesson store, with a picture per record
// and two spoken recordings beside it.
//
//   make_sample_lesson <lesson.db> [--espeak <program>] [--lame <program>]
//                      [--pictures <folder>]
//
// A program given as "-" is not used; an option left out is looked up on PATH.
// Without a speech synthesiser the lesson is written all the same and the viewer
// shows it without sound. Without the MP3 encoder the recordings stay WAV files.
#include "SampleContent.h"

#include "Jpeg.h"
#include "LessonFormat.h"
#include "PhraseCipher.h"
#include "SQLiteTable3.h"
#include "TextCodec.h"
#include "multicrypt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

struct Tools {
    QString espeak;
    QString lame;
};

void run(const QString &program, const QStringList &args)
{
    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(program, args);
    if (!proc.waitForStarted(10000))
        fail(QStringLiteral("cannot start %1").arg(program));
    if (!proc.waitForFinished(60000) || proc.exitStatus() != QProcess::NormalExit ||
        proc.exitCode() != 0)
        fail(QStringLiteral("%1 failed on %2").arg(program, args.join(QLatin1Char(' '))));
}

// Speaks text with the given voice into folder/name.<ext>; the text goes as one argument.
void speak(const Tools &tools, const QTemporaryDir &work, const QString &voice,
           const QString &text, const QString &target)
{
    const QString wav = tools.lame.isEmpty() ? target : work.filePath(QStringLiteral("speech.wav"));
    QFile::remove(target);
    run(tools.espeak, {QStringLiteral("-v"), voice, QStringLiteral("-s"), QStringLiteral("140"),
                       QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-w"), wav, text});
    if (!tools.lame.isEmpty())
        run(tools.lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("32"),
                         QStringLiteral("-m"), QStringLiteral("m"), wav, target});
    if (!QFileInfo(target).isFile())
        fail(QStringLiteral("no recording written to %1").arg(target));
}

std::string randomLetters(int count)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string r;
    for (int i = 0; i < count; ++i)
        r += letters[QRandomGenerator::global()->bounded(52)];
    return r;
}

std::string ansi(const QString &text)
{
    return platform::toAnsiStd(text);
}

void makeLesson(const QString &lessonPath, const Tools &tools, const QString &picturesDir)
{
    const QFileInfo info(lessonPath);
    const QDir folder = info.absoluteDir();
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath()))
        fail(QStringLiteral("cannot create %1").arg(folder.absolutePath()));

    // Build under a temporary name, so an interrupted run never leaves half a lesson
    // where the programs look for it.
    const QString partial = lessonPath + QStringLiteral(".part");
    QFile::remove(partial);
    const std::string key = DefaultLessonKey();
    const QString ext = tools.lame.isEmpty() ? QStringLiteral(".wav") : QStringLiteral(".mp3");
    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary folder"));

    {
        auto db = std::make_shared<TSQLiteDatabase>(std::string(platform::pathBytes(partial)));
        lesson::createNewLesson(*db);
        // The seed record goes first, so the lesson's own records get IDs 1, 2, 3 ...
        lesson::deleteRecord(*db, db->GetTableValue("SELECT ID FROM mowa"));

        for (const sample::Entry &e : sample::entries()) {
            lesson::RecordFields f;
            f.lp = e.lp;
            f.werset1 = ansi(e.phrase1);
            f.werset2 = ansi(e.phrase2);
            f.muzyk1 = ansi(e.sound1 + ext);
            f.muzyk2 = ansi(e.sound2 + ext);
            if (e.encoded) {
                f.werset1 = PhraseCipher("E", f.werset1, key);
                f.muzyk1 = PhraseCipher("E", f.muzyk1, key);
                f.werset2 = PhraseCipher("E", f.werset2, key);
                f.muzyk2 = PhraseCipher("E", f.muzyk2, key);
                f.znak1 = f.znak2 = "Zak";
            }
            const std::int64_t id = lesson::addRecord(*db, f);

            const QImage picture = sample::drawPicture(e);
            const QByteArray jpeg = platform::encodeJpeg(picture, 80);
            lesson::savePicture(*db, id, std::string(jpeg.constData(), jpeg.size()));
            if (!picturesDir.isEmpty()) {
                QDir().mkpath(picturesDir);
                QFile out(QDir(picturesDir).filePath(QString::fromLatin1(e.english) + ".jpg"));
                if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
                    fail(QStringLiteral("cannot write %1").arg(out.fileName()));
            }

            if (!tools.espeak.isEmpty()) {
                speak(tools, work, QStringLiteral("pl"), e.phrase1, folder.filePath(e.sound1 + ext));
                speak(tools, work, QStringLiteral("en"), e.phrase2, folder.filePath(e.sound2 + ext));
            }
        }

        const std::string kod1 =
            EncryptIdentity(randomLetters(22) + sample::kAuthorCode, IdentityKey());
        const std::string kod2(kod1.rbegin(), kod1.rend());
        const auto id2 = db->GetTableValue("SELECT ID2 FROM autor");
        lesson::saveIdentity(*db, id2, kod1, kod2, ansi(sample::lessonName()));
        lesson::compact(*db);
    }

    QFile::remove(lessonPath);
    if (!QFile::rename(partial, lessonPath))
        fail(QStringLiteral("cannot move the lesson to %1").arg(lessonPath));
}

QString toolFromArgs(const QStringList &args, const QString &option, const QString &name)
{
    const int i = args.indexOf(option);
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1) == QLatin1String("-") ? QString() : args.at(i + 1);   // "-": none
    return QStandardPaths::findExecutable(name);
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: make_sample_lesson <lesson.db> [--espeak <program>] "
                             "[--lame <program>] [--pictures <folder>]\n");
        return 2;
    }
    Tools tools;
    tools.espeak = toolFromArgs(args, QStringLiteral("--espeak"), QStringLiteral("espeak-ng"));
    tools.lame = toolFromArgs(args, QStringLiteral("--lame"), QStringLiteral("lame"));
    const int p = args.indexOf(QStringLiteral("--pictures"));
    const QString pictures = p >= 0 && p + 1 < args.size() ? args.at(p + 1) : QString();
    if (tools.espeak.isEmpty())
        std::fprintf(stderr, "make_sample_lesson: espeak-ng not found, the lesson gets no sound\n");
    try {
        makeLesson(QFileInfo(args.first()).absoluteFilePath(), tools, pictures);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sample_lesson: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Makes the media of the bundled sample lesson; the lesson itself is written by
// `lekcja import` from the tables in samples/angielski/.
//
//   make_sample_lesson <folder> [--espeak <program>] [--lame <program>]
//                      [--pictures] [--tables]
//
// Speaks both phrases of every record into <folder>/<name>.mp3 with espeak-ng (voices
// pl and en), encoded by lame (WAV files when lame is given as "-"). --pictures draws the
// pictures into <folder>/obrazy/ and --tables writes the two tables: both are kept in
// samples/angielski/ and made again only when the content changes. A program left out
// is looked up on PATH.
#include "SampleContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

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

// Speaks text with the given voice into target; the text goes as one argument.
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

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The plain records and the encoded ones go to two tables: the second is imported with
// --koduj, so the sample shows both.
void writeTables(const QDir &folder, const QString &ext)
{
    const QString header = QStringLiteral("lp;fraza1;fraza2;obraz;dźwięk1;dźwięk2\n");
    QString plain = header, encoded = header;
    for (const sample::Entry &e : sample::entries()) {
        const QString row = QStringLiteral("%1;%2;%3;obrazy/%4.png;%5%7;%6%7\n")
                                .arg(QLatin1String(e.lp), e.phrase1, e.phrase2, QLatin1String(e.english),
                                     e.sound1, e.sound2, ext);
        (e.encoded ? encoded : plain) += row;
    }
    writeText(folder.filePath(QStringLiteral("angielski.csv")), plain);
    writeText(folder.filePath(QStringLiteral("zakodowane.csv")), encoded);
}

void makeMedia(const QString &folderPath, const Tools &tools, bool pictures, bool tables)
{
    const QDir folder(folderPath);
    if (!QDir().mkpath(folder.absolutePath()))
        fail(QStringLiteral("cannot create %1").arg(folder.absolutePath()));
    const QString ext = tools.lame.isEmpty() ? QStringLiteral(".wav") : QStringLiteral(".mp3");
    if (tables)
        writeTables(folder, QStringLiteral(".mp3"));
    if (pictures) {
        QDir().mkpath(folder.filePath(QStringLiteral("obrazy")));
        for (const sample::Entry &e : sample::entries()) {
            const QString file = folder.filePath(QStringLiteral("obrazy/%1.png").arg(QLatin1String(e.english)));
            // Few colours keep the committed pictures small.
            const QImage drawing = sample::drawPicture(e).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            if (!drawing.save(file, "PNG", 9))
                fail(QStringLiteral("cannot write %1").arg(file));
        }
    }
    if (tools.espeak.isEmpty())
        return;
    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary folder"));
    for (const sample::Entry &e : sample::entries()) {
        speak(tools, work, QStringLiteral("pl"), e.phrase1, folder.filePath(e.sound1 + ext));
        speak(tools, work, QStringLiteral("en"), e.phrase2, folder.filePath(e.sound2 + ext));
    }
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
        std::fprintf(stderr, "usage: make_sample_lesson <folder> [--espeak <program>] "
                             "[--lame <program>] [--pictures] [--tables]\n");
        return 2;
    }
    Tools tools;
    tools.espeak = toolFromArgs(args, QStringLiteral("--espeak"), QStringLiteral("espeak-ng"));
    tools.lame = toolFromArgs(args, QStringLiteral("--lame"), QStringLiteral("lame"));
    if (tools.espeak.isEmpty())
        std::fprintf(stderr, "make_sample_lesson: espeak-ng not found, no recordings made\n");
    try {
        makeMedia(QFileInfo(args.first()).absoluteFilePath(), tools, args.contains(QStringLiteral("--pictures")),
                  args.contains(QStringLiteral("--tables")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sample_lesson: %s\n", e.what());
        return 1;
    }
    return 0;
}

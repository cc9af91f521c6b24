/*
 * Runs the external espeak-ng and lame programs to speak phrases into sound files, or to store a
 * recording. Speaker looks up both program paths once. runProgram runs one program to its end and
 * returns an empty text on success or a Polish reason, which checkVoice, speak and storeWav throw
 * as SpeechError. When makesMp3() holds, output goes through a temporary WAV that lame encodes;
 * otherwise WAV is written or copied straight to the target.
 */
#include "Speech.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace media {

namespace {

QString findProgram(const QString &given, const char *name)
{
    // "-" turns a program off; an empty path searches PATH, where a program that is not found also
    // gives an empty path.
    if (given == u"-")
        return QString();
    return given.isEmpty() ? QStandardPaths::findExecutable(QString::fromLatin1(name)) : given;
}

// Runs a program to its end; text, when given, goes to its standard input.
QString runProgram(const QString &program, const QStringList &args, const QByteArray &input)
{
    QProcess p;
    // Merged channels put error text written to standard error into the output used as the reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QStringLiteral("nie można uruchomić programu %1").arg(program);
    // A null array writes nothing. The write channel is closed either way, so a program reading
    // standard input sees its end.
    if (!input.isNull())
        p.write(input);
    p.closeWriteChannel();
    // After two minutes the program is killed and waited for, so no process is left running.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("program %1 nie skończył pracy").arg(program);
    }
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A crash and a non-zero exit code both count as failure, with the program's output appended
    // as the reason.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("program %1 zakończył się błędem%2")
            .arg(program, output.isEmpty() ? QString() : QStringLiteral(": ") + output);
    // Older espeak-ng releases report an unknown voice on their output and exit with 0.
    if (output.contains(QLatin1String("Failed to read voice"), Qt::CaseInsensitive))
        return QStringLiteral("program %1: %2").arg(program, output);
    return QString();
}

} // namespace

Speaker::Speaker(QString espeak, QString lame)
    : FEspeak(findProgram(espeak, "espeak-ng")), FLame(findProgram(lame, "lame"))
{
}

void Speaker::checkVoice(const QString &voice) const
{
    if (!available())
        throw SpeechError(QStringLiteral("nie znaleziono programu espeak-ng, który mówi frazy"));
    // Speaks "a" into a file in a temporary directory, which is removed when dir goes out of
    // scope. A missing file also counts as an unknown voice.
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("glos.wav"));
    const QString err = runProgram(FEspeak, {QStringLiteral("-v"), voice, QStringLiteral("-w"), probe,
                                              QStringLiteral("a")},
                                   QByteArray());
    if (!err.isEmpty() || !QFile::exists(probe))
        throw SpeechError(QStringLiteral("espeak-ng nie zna głosu „%1” (%2)").arg(voice, err));
}

void Speaker::speak(const QString &voice, const QString &text, const QString &target) const
{
    if (!available())
        throw SpeechError(QStringLiteral("nie znaleziono programu espeak-ng, który mówi frazy"));
    QTemporaryDir dir;
    // With MP3 output espeak-ng writes a temporary WAV for lame to encode; otherwise it writes the
    // target itself.
    const QString wav = makesMp3() ? dir.filePath(QStringLiteral("mowa.wav")) : target;
    // The phrase goes through standard input, so a text starting with "-" is still text.
    QString err = runProgram(FEspeak, {QStringLiteral("-v"), voice, QStringLiteral("-b"), QStringLiteral("1"),
                                        QStringLiteral("--stdin"), QStringLiteral("-w"), wav},
                             text.toUtf8());
    // Spoken phrases are encoded at 32 kbit/s mono, and only when espeak-ng succeeded.
    if (err.isEmpty() && makesMp3())
        err = runProgram(FLame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("32"),
                                  QStringLiteral("-m"), QStringLiteral("m"), wav, target},
                         QByteArray());
    // The target must exist even when no program reported an error.
    if (!err.isEmpty() || !QFile::exists(target))
        throw SpeechError(QStringLiteral("nie udało się nagrać mowy: %1").arg(err));
}

void Speaker::storeWav(const QString &wav, const QString &target) const
{
    QString err;
    if (makesMp3()) {
        // Recordings are encoded at 64 kbit/s, twice the rate of spoken phrases.
        err = runProgram(FLame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"),
                                  QStringLiteral("-m"), QStringLiteral("m"), wav, target},
                         QByteArray());
    } else {
        // QFile::copy does not overwrite an existing file, so the old target is removed first.
        QFile::remove(target);
        if (!QFile::copy(wav, target))
            err = QStringLiteral("nie można zapisać pliku %1").arg(target);
    }
    if (!err.isEmpty() || !QFile::exists(target))
        throw SpeechError(QStringLiteral("nie udało się zapisać nagrania: %1").arg(err));
}

} // namespace media

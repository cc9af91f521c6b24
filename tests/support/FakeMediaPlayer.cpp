/*
 * Test doubles for the platform media and volume seams. FakeMedia::install() registers a factory
 * whose FakeMediaPlayer objects all share one FakeMedia: they append each call to its log, read
 * its lengths and failing set, and set or clear its playing field. Each player keeps its own open
 * state and open path, and clears FakeMedia::playing only when that field still names its own
 * path. FakeVolume is registered through platform::setVolume and only collects volume calls.
 */
#include "FakeMediaPlayer.h"

#include <QFileInfo>

std::shared_ptr<FakeMedia> FakeMedia::install()
{
    auto media = std::make_shared<FakeMedia>();
    // The factory holds only a weak pointer, so it never keeps the test's FakeMedia alive; once
    // that is gone, each new player gets a fresh FakeMedia of its own, and its calls are shared
    // with nobody.
    std::weak_ptr<FakeMedia> weak = media;
    platform::setMediaPlayerFactory([weak]() -> std::unique_ptr<platform::IMediaPlayer> {
        auto m = weak.lock();
        if (!m)
            m = std::make_shared<FakeMedia>();
        // Counts factory calls on whichever FakeMedia the new player joins.
        ++m->playersCreated;
        return std::make_unique<FakeMediaPlayer>(m);
    });
    return media;
}

void FakeMedia::uninstall()
{
    platform::setMediaPlayerFactory({});
}

QStringList FakeMedia::entries(const QString &prefix) const
{
    QStringList out;
    for (const QString &e : log)
        if (e.startsWith(prefix))
            out << e;
    return out;
}

FakeMediaPlayer::FakeMediaPlayer(std::shared_ptr<FakeMedia> media) : FMedia(std::move(media)) {}

FakeMediaPlayer::~FakeMediaPlayer()
{
    // Destroying the player closes its device, as the real one does.
    if (FOpen && FMedia->playing == FOpenPath)
        FMedia->playing.clear();
}

void FakeMediaPlayer::setFileName(const QString &path)
{
    FFileName = path;
    FMedia->log << QStringLiteral("setFileName:") + path;
}

void FakeMediaPlayer::open()
{
    FMedia->log << QStringLiteral("open:") + FFileName;
    // Reopening drops the previous open first, so an open that throws below leaves the player
    // closed.
    if (FOpen) {
        if (FMedia->playing == FOpenPath)
            FMedia->playing.clear();
        FOpen = false;
    }
    const QString name = QFileInfo(FFileName).fileName();
    // A failure matches either the full path or the bare file name, e.g. "/tmp/a/x.wav" fails when
    // failing holds "x.wav".
    if (FMedia->failing.count(FFileName) || FMedia->failing.count(name))
        throw platform::MediaError(
            QStringLiteral("Nie można otworzyć pliku dźwiękowego %1: nieobsługiwany format pliku")
                .arg(FFileName)
                .toStdString());
    if (FMedia->requireExistingFiles && !QFileInfo(FFileName).isFile())
        throw platform::MediaError(
            QStringLiteral("Nie można otworzyć pliku dźwiękowego %1: plik nie istnieje")
                .arg(FFileName)
                .toStdString());
    FOpen = true;
    FOpenPath = FFileName;
}

long long FakeMediaPlayer::lengthMs()
{
    // The entry uses the open path, so after close() it reads "length:" and the call then throws.
    FMedia->log << QStringLiteral("length:") + FOpenPath;
    if (!FOpen)
        throw platform::MediaError("Odtwarzacz dźwięku nie ma otwartego pliku.");
    auto it = FMedia->lengths.find(FOpenPath);
    if (it == FMedia->lengths.end())
        it = FMedia->lengths.find(QFileInfo(FOpenPath).fileName());
    if (it != FMedia->lengths.end())
        return it->second;
    // Any exception from the real player propagates to the caller.
    if (FMedia->measureRealFiles) {
        auto real = platform::createRealMediaPlayer();
        real->setFileName(FOpenPath);
        real->open();
        const long long ms = real->lengthMs();
        real->close();
        return ms;
    }
    return FMedia->defaultLengthMs;
}

void FakeMediaPlayer::play()
{
    FMedia->log << QStringLiteral("play:") + FFileName;
    // An implicit open logs "open:" after the "play:" entry, and it can throw as open() does.
    if (!FOpen)
        open();
    FMedia->playing = FOpenPath;
}

void FakeMediaPlayer::close()
{
    FMedia->log << QStringLiteral("close");
    if (FOpen && FMedia->playing == FOpenPath)
        FMedia->playing.clear();
    FOpen = false;
    FOpenPath.clear();
}

std::shared_ptr<FakeVolume> FakeVolume::install()
{
    auto v = std::make_shared<FakeVolume>();
    platform::setVolume(v);
    return v;
}

void FakeVolume::uninstall()
{
    platform::setVolume(nullptr);
}

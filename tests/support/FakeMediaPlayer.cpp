#include "FakeMediaPlayer.h"

#include <QFileInfo>

std::shared_ptr<FakeMedia> FakeMedia::install()
{
    auto media = std::make_shared<FakeMedia>();
    std::weak_ptr<FakeMedia> weak = media;
    platform::setMediaPlayerFactory([weak]() -> std::unique_ptr<platform::IMediaPlayer> {
        auto m = weak.lock();
        if (!m)
            m = std::make_shared<FakeMedia>();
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

FakeMediaPlayer::FakeMediaPlayer(std::shared_ptr<FakeMedia> media) : m_media(std::move(media)) {}

FakeMediaPlayer::~FakeMediaPlayer()
{
    // Destroying the player closes its device, as the real one does.
    if (m_open && m_media->playing == m_openPath)
        m_media->playing.clear();
}

void FakeMediaPlayer::setFileName(const QString &path)
{
    m_fileName = path;
    m_media->log << QStringLiteral("setFileName:") + path;
}

void FakeMediaPlayer::open()
{
    m_media->log << QStringLiteral("open:") + m_fileName;
    if (m_open) {
        if (m_media->playing == m_openPath)
            m_media->playing.clear();
        m_open = false;
    }
    const QString name = QFileInfo(m_fileName).fileName();
    if (m_media->failing.count(m_fileName) || m_media->failing.count(name))
        throw platform::MediaError(
            QStringLiteral("Nie można otworzyć pliku dźwiękowego %1: nieobsługiwany format pliku")
                .arg(m_fileName)
                .toStdString());
    if (m_media->requireExistingFiles && !QFileInfo(m_fileName).isFile())
        throw platform::MediaError(
            QStringLiteral("Nie można otworzyć pliku dźwiękowego %1: plik nie istnieje")
                .arg(m_fileName)
                .toStdString());
    m_open = true;
    m_openPath = m_fileName;
}

long long FakeMediaPlayer::lengthMs()
{
    m_media->log << QStringLiteral("length:") + m_openPath;
    if (!m_open)
        throw platform::MediaError("Odtwarzacz dźwięku nie ma otwartego pliku.");
    auto it = m_media->lengths.find(m_openPath);
    if (it == m_media->lengths.end())
        it = m_media->lengths.find(QFileInfo(m_openPath).fileName());
    if (it != m_media->lengths.end())
        return it->second;
    if (m_media->measureRealFiles) {
        auto real = platform::createRealMediaPlayer();
        real->setFileName(m_openPath);
        real->open();
        const long long ms = real->lengthMs();
        real->close();
        return ms;
    }
    return m_media->defaultLengthMs;
}

void FakeMediaPlayer::play()
{
    m_media->log << QStringLiteral("play:") + m_fileName;
    if (!m_open)
        open();
    m_media->playing = m_openPath;
}

void FakeMediaPlayer::close()
{
    m_media->log << QStringLiteral("close");
    if (m_open && m_media->playing == m_openPath)
        m_media->playing.clear();
    m_open = false;
    m_openPath.clear();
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

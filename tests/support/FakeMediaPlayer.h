#pragma once
// A recording media player and volume for tests.
//
// Every player created through platform::createMediaPlayer() while FakeMedia is
// installed appends to the shared log, one entry per call:
//   "setFileName:<path>", "open:<path>", "length:<path>", "play:<path>", "close"
// open() throws platform::MediaError for a path in `failing` (message
// "Nie można otworzyć pliku dźwiękowego <path>: <reason>") and for a path that
// does not exist on disk when requireExistingFiles is set.
// lengthMs() reports lengths[path], else lengths[file name only], else, with
// measureRealFiles, the real decoder's measurement, else defaultLengthMs.
#include "MediaPlayer.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

struct FakeMedia {
    QStringList log;
    std::map<QString, long long> lengths;
    std::set<QString> failing;
    bool measureRealFiles = false;
    bool requireExistingFiles = false;
    long long defaultLengthMs = 1000;
    QString playing;        // path started by play() and not stopped since, or ""
    int playersCreated = 0;

    // Installs a fresh FakeMedia as the player factory; uninstall() restores the real player.
    static std::shared_ptr<FakeMedia> install();
    static void uninstall();

    // Log entries starting with prefix (e.g. "play:").
    QStringList entries(const QString &prefix) const;
};

class FakeMediaPlayer : public platform::IMediaPlayer {
public:
    explicit FakeMediaPlayer(std::shared_ptr<FakeMedia> media);
    ~FakeMediaPlayer() override;
    void setFileName(const QString &path) override;
    QString fileName() const override { return FFileName; }
    void open() override;
    bool isOpen() const override { return FOpen; }
    long long lengthMs() override;
    void play() override;
    void close() override;

private:
    std::shared_ptr<FakeMedia> FMedia;
    QString FFileName;
    QString FOpenPath;
    bool FOpen = false;
};

// Records SetWaveVolume calls.
class FakeVolume : public platform::IVolume {
public:
    static std::shared_ptr<FakeVolume> install();   // platform::setVolume
    static void uninstall();
    void SetWaveVolume(unsigned short left, unsigned short right) override
    { calls.emplace_back(left, right); }
    std::vector<std::pair<unsigned short, unsigned short>> calls;
};

// Installs both fakes for a scope.
class ScopedFakeMedia {
public:
    ScopedFakeMedia() : media(FakeMedia::install()), volume(FakeVolume::install()) {}
    ~ScopedFakeMedia() { FakeMedia::uninstall(); FakeVolume::uninstall(); }
    FakeMedia *operator->() const { return media.get(); }
    std::shared_ptr<FakeMedia> media;
    std::shared_ptr<FakeVolume> volume;
};

#pragma once
// The one sound player of the viewer and the output volume. The real player is
// SDL2_mixer's music stream; tests install a recording fake.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

// Raised when a file exists but cannot be opened or played; the message is Polish
// and carries the decoder's own reason.
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IMediaPlayer {
public:
    virtual ~IMediaPlayer() = default;
    virtual void setFileName(const QString &path) = 0;
    virtual QString fileName() const = 0;
    // Opens fileName(), closing a file that is still open (its sound stops). Throws MediaError.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;
    // Length of the open file in milliseconds. Throws MediaError when nothing is open.
    virtual long long lengthMs() = 0;
    // Starts playing from the beginning and returns at once.
    virtual void play() = 0;
    // Stops and closes; harmless when nothing is open.
    virtual void close() = 0;
};

// Output volume for the whole program, 0 (silent) to 65535 (full), per channel.
class IVolume {
public:
    virtual ~IVolume() = default;
    virtual void SetWaveVolume(unsigned short left, unsigned short right) = 0;
};

// Factory of the player the programs use: the real one unless a test installed another.
std::unique_ptr<IMediaPlayer> createMediaPlayer();
void setMediaPlayerFactory(std::function<std::unique_ptr<IMediaPlayer>()> factory);
// The real player, whatever factory is installed (tests that measure real files).
std::unique_ptr<IMediaPlayer> createRealMediaPlayer();
IVolume &volume();
void setVolume(std::shared_ptr<IVolume> replacement);

// Opens the sound output once per process; with no sound device it falls back to a
// silent output so that lengths and timing still work. Safe to call repeatedly.
void initAudio();
bool audioIsSilent();

} // namespace platform

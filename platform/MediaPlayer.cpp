/*
 * Plays sound files through SDL2_mixer's single music stream and sets its volume, with
 * process-wide state kept in one AudioState. initAudio opens the output once and falls back to
 * SDL's dummy driver when no device opens. SdlMediaPlayer::open calls it, then loads the file as
 * Mix_Music; play starts that music and records the player as owner. All players share the one
 * stream, so close halts playback only for the owner before freeing its music. The volume is
 * stored in the shared state so music started later picks it up, and function-local statics hold
 * an optional factory and volume replacement that take precedence over the real ones.
 */
#include "MediaPlayer.h"
#include "TextCodec.h"

#include <QFileInfo>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct AudioState {
    // Set on the first initAudio call, success or not, so opening is tried at most once per
    // process.
    bool tried = false;
    bool open = false;
    // True when output goes to SDL's dummy driver.
    bool silent = false;
    QString failure;           // why no output could be opened at all
    int volume = MIX_MAX_VOLUME;   // 0..128, kept for music loaded later
    const void *owner = nullptr;   // the player whose music is playing
};

AudioState &audio()
{
    static AudioState s;
    return s;
}

// An empty error text gives a null string, so failure adds no detail line.
QString sdlError()
{
    const char *e = Mix_GetError();
    return e && *e ? QString::fromUtf8(e) : QString();
}

// A Polish sentence that names the file; the decoder's own words, which are English
// and technical, follow on a line of their own.
MediaError failure(const QString &sentence, const QString &path, const QString &detail)
{
    QString text = sentence.arg(path);
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return MediaError(text.toStdString());
}

bool openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // Stereo at the mixer's defaults with a 2048-sample buffer; when the mixer fails, the
    // subsystem is shut again so that a retry with another driver starts fresh.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

class SdlMediaPlayer : public IMediaPlayer {
public:
    ~SdlMediaPlayer() override { close(); }

    void setFileName(const QString &path) override { FFileName = path; }
    QString fileName() const override { return FFileName; }

    void open() override
    {
        // An earlier file is closed first, and FMusic is set only after loading succeeds, so a
        // failed open leaves the player closed.
        close();
        const QString path = FFileName;
        if (path.isEmpty())
            throw MediaError("Nie podano nazwy pliku dźwiękowego.");
        if (!QFileInfo(path).isFile())
            throw MediaError(QStringLiteral("Nie można otworzyć pliku dźwiękowego „%1”: plik nie istnieje.")
                                 .arg(path)
                                 .toStdString());
        initAudio();
        if (!audio().open)
            throw failure(QStringLiteral("Nie można otworzyć pliku dźwiękowego „%1”: brak wyjścia dźwięku."),
                          path, audio().failure);
        SDL_ClearError();   // the detail line shows only this call's reason
        Mix_Music *music = Mix_LoadMUS(pathBytes(path).constData());
        if (!music)
            throw failure(QStringLiteral("Nie można otworzyć pliku dźwiękowego „%1”: plik jest "
                                         "uszkodzony albo ma nieobsługiwany format."),
                          path, sdlError());
        FMusic = music;
    }

    bool isOpen() const override { return FMusic != nullptr; }

    long long lengthMs() override
    {
        if (!FMusic)
            throw MediaError("Odtwarzacz dźwięku nie ma otwartego pliku.");
        SDL_ClearError();
        const double seconds = Mix_MusicDuration(FMusic);
        if (seconds < 0)
            throw failure(QStringLiteral("Nie można odczytać długości pliku dźwiękowego „%1”."),
                          FFileName, sdlError());
        // Seconds rounded to milliseconds: 2.3456 s gives 2346.
        return std::llround(seconds * 1000.0);
    }

    void play() override
    {
        // A closed player opens its file first, which may throw.
        if (!FMusic)
            open();
        Mix_VolumeMusic(audio().volume);
        SDL_ClearError();
        if (Mix_PlayMusic(FMusic, 0) != 0)
            throw failure(QStringLiteral("Nie można odtworzyć pliku dźwiękowego „%1”."), FFileName,
                          sdlError());
        Mix_VolumeMusic(audio().volume);
        // Set only after the start succeeds; from then on, closing any other player leaves this
        // music playing.
        audio().owner = this;
    }

    void close() override
    {
        if (!FMusic)
            return;
        // Only the owner halts the shared stream; other players just free their own music.
        if (audio().owner == this) {
            Mix_HaltMusic();
            audio().owner = nullptr;
        }
        Mix_FreeMusic(FMusic);
        FMusic = nullptr;
    }

private:
    QString FFileName;
    Mix_Music *FMusic = nullptr;
};

class SdlVolume : public IVolume {
public:
    void SetWaveVolume(unsigned short left, unsigned short right) override
    {
        // One music stream carries both channels: they always get the same value.
        const unsigned level = (unsigned(left) + unsigned(right) + 1) / 2;
        // Averages the channels with rounding, then maps 0 to 65535 onto the mixer's 0 to 128.
        // Example: left 65535 and right 0 give level 32768, and (32768 * 128 + 32767) / 65535 =
        // 64.
        const int v = static_cast<int>((level * MIX_MAX_VOLUME + 32767u) / 65535u);
        // Stored even without an open output, so play applies it to music started later.
        audio().volume = std::clamp(v, 0, MIX_MAX_VOLUME);
        if (audio().open)
            Mix_VolumeMusic(audio().volume);
    }
};

std::function<std::unique_ptr<IMediaPlayer>()> &factory()
{
    static std::function<std::unique_ptr<IMediaPlayer>()> f;
    return f;
}

std::shared_ptr<IVolume> &installedVolume()
{
    static std::shared_ptr<IVolume> v;
    return v;
}

} // namespace

void initAudio()
{
    AudioState &s = audio();
    if (s.tried)
        return;
    s.tried = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    if (openDevice()) {
        s.open = true;
        const char *driver = SDL_GetCurrentAudioDriver();
        s.silent = driver && QByteArray(driver) == "dummy";
    } else {
        // No sound device: a silent output keeps lengths and timing working.
        const QString first = QString::fromUtf8(SDL_GetError());
        // Override priority makes the dummy driver win over any driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (openDevice()) {
            s.open = true;
            s.silent = true;
        } else {
            // Both reasons are kept, joined by "; ", and shown as the detail line when a file is
            // opened.
            s.failure = QStringLiteral("%1; %2").arg(first, QString::fromUtf8(SDL_GetError()));
        }
    }
    if (s.open)
        Mix_VolumeMusic(s.volume);
}

bool audioIsSilent()
{
    initAudio();
    // No output at all also counts as silent.
    return audio().silent || !audio().open;
}

std::unique_ptr<IMediaPlayer> createMediaPlayer()
{
    // An empty factory means the real player, so passing an empty function to
    // setMediaPlayerFactory restores it.
    if (factory())
        return factory()();
    return createRealMediaPlayer();
}

std::unique_ptr<IMediaPlayer> createRealMediaPlayer()
{
    return std::make_unique<SdlMediaPlayer>();
}

void setMediaPlayerFactory(std::function<std::unique_ptr<IMediaPlayer>()> f)
{
    factory() = std::move(f);
}

IVolume &volume()
{
    // An installed replacement wins; setVolume with an empty pointer returns to the real control.
    if (auto &v = installedVolume())
        return *v;
    static SdlVolume real;
    return real;
}

void setVolume(std::shared_ptr<IVolume> replacement)
{
    installedVolume() = std::move(replacement);
}

} // namespace platform

/*
 * Captures microphone audio through SDL into a shared buffer and writes it out as a WAV file.
 * start opens the default capture device at kRate, 16-bit mono, and SDL's audio thread then
 * appends each delivered block under Impl::lock. stop pauses and closes the device, then hands
 * over the buffer and leaves it empty. Impl::close undoes whichever of the subsystem start and
 * device open happened, so a failed start, stop and the destructor share one teardown. trimSilence
 * and writeWav work only on the samples they are given.
 */
#include "Recorder.h"

#include <QFile>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace media {

struct Recorder::Impl {
    // 0 means no device is open; recording() relies on this.
    SDL_AudioDeviceID device = 0;
    bool audioInit = false;
    // mutable so that the const sampleCount can lock it while the audio thread appends.
    mutable std::mutex lock;
    std::vector<std::int16_t> samples;

    // Runs on SDL's audio thread.
    static void callback(void *self, Uint8 *stream, int len)
    {
        auto *d = static_cast<Impl *>(self);
        const auto *s = reinterpret_cast<const std::int16_t *>(stream);
        std::lock_guard<std::mutex> g(d->lock);
        // len is in bytes, two per 16-bit sample: a 2048-byte block adds 1024 samples.
        d->samples.insert(d->samples.end(), s, s + len / 2);
    }

    void close()
    {
        // The device is closed before the audio subsystem is quit, and both flags are reset so
        // that a second close does nothing.
        if (device)
            SDL_CloseAudioDevice(device);
        device = 0;
        if (audioInit)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit = false;
    }
};

Recorder::Recorder() : d(std::make_unique<Impl>()) {}

Recorder::~Recorder() { d->close(); }

void Recorder::start()
{
    // A second start first closes the running device instead of leaving it open, and its samples
    // are then discarded.
    stop();
    {
        std::lock_guard<std::mutex> g(d->lock);
        d->samples.clear();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw RecordError(QStringLiteral("Nie można uruchomić dźwięku – sprawdź kartę dźwiękową.\n%1")
                              .arg(QString::fromUtf8(SDL_GetError())));
    // Set only after the subsystem started, so close quits only what was started.
    d->audioInit = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Impl::callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    // The 1 asks for a capture device. With no allowed changes SDL delivers the requested format,
    // so the callback may read blocks as native 16-bit samples; have is not read afterwards.
    d->device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!d->device) {
        // The reason is taken before close makes further SDL calls.
        const QString why = QString::fromUtf8(SDL_GetError());
        d->close();
        throw RecordError(QStringLiteral("Nie można nagrywać: nie znaleziono mikrofonu albo jest zajęty – "
                                         "podłącz mikrofon i spróbuj jeszcze raz.\n%1")
                              .arg(why));
    }
    // Devices open paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(d->device, 0);
}

std::vector<std::int16_t> Recorder::stop()
{
    if (d->device)
        SDL_PauseAudioDevice(d->device, 1);
    d->close();
    std::lock_guard<std::mutex> g(d->lock);
    // Returns the gathered samples and leaves an empty buffer for the next recording.
    return std::exchange(d->samples, {});
}

bool Recorder::recording() const { return d->device != 0; }

std::size_t Recorder::sampleCount() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->samples.size();
}

std::vector<std::int16_t> trimSilence(const std::vector<std::int16_t> &samples, int rate, int threshold,
                                      int marginMs)
{
    // Loud means strictly above threshold in absolute value; int(s) lets -32768 be negated without
    // overflow.
    const auto loud = [threshold](std::int16_t s) { return std::abs(int(s)) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return {};
    // base() of the reverse iterator points one past the last loud sample.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    // At 22050 Hz and 60 ms the margin is 1323 samples, clamped below so that it never reaches
    // past either end.
    const std::ptrdiff_t margin = std::ptrdiff_t(rate) * marginMs / 1000;
    const auto from = first - std::min(margin, first - samples.begin());
    const auto to = last + std::min(margin, samples.end() - last);
    return std::vector<std::int16_t>(from, to);
}

bool writeWav(const QString &path, const std::vector<std::int16_t> &samples, int rate)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const auto u32 = [](quint32 v) {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(b, 4);
    };
    const auto u16 = [](quint16 v) {
        const char b[2] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(b, 2);
    };
    // Two bytes per 16-bit sample.
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray h;
    // 36 counts "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
    h += QByteArray("RIFF") + u32(36 + dataBytes) + "WAVE";
    // PCM format 1, one channel, the rate, bytes per second (22050 Hz gives 44100), a block align
    // of 2 and 16 bits per sample.
    h += QByteArray("fmt ") + u32(16) + u16(1) + u16(1) + u32(quint32(rate)) + u32(quint32(rate) * 2) + u16(2) + u16(16);
    h += QByteArray("data") + u32(dataBytes);
    QByteArray data(reinterpret_cast<const char *>(samples.data()), qsizetype(dataBytes));
    // WAV samples are little-endian, so host-order samples are byte-swapped on a big-endian
    // machine.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            std::swap(data[i], data[i + 1]);
    // True only when header and data were written in full and the flush succeeded.
    return f.write(h) == h.size() && f.write(data) == data.size() && f.flush();
}

} // namespace media

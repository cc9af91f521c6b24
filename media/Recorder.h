#pragma once
// Recording from the microphone: 16-bit mono samples gathered until stop, silence at
// both ends trimmed, written as a WAV file.
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace media {

class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }
private:
    QString FMessage;
};

class Recorder {
public:
    static constexpr int kRate = 22050;
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Opens the default capture device and starts gathering; throws RecordError.
    void start();
    // Stops gathering and returns what was heard; harmless when not recording.
    std::vector<std::int16_t> stop();
    bool recording() const;
    // Samples gathered so far (any thread may be adding to them meanwhile).
    std::size_t sampleCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The samples without the quiet at both ends, keeping a short margin so that no
// sound is cut at its edge; empty when nothing was louder than the threshold.
std::vector<std::int16_t> trimSilence(const std::vector<std::int16_t> &samples, int rate,
                                      int threshold = 600, int marginMs = 60);
// Writes samples as a 16-bit mono WAV file; false when the file cannot be written.
bool writeWav(const QString &path, const std::vector<std::int16_t> &samples, int rate);

} // namespace media

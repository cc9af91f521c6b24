#pragma once
// How long a phrase stays past its recording, shared by the viewer's show and the
// editor's preview so both keep the same rhythm.

namespace platform {

// A phrase with sound stays a little past its length, so the sound is not cut.
inline constexpr int kAfterSoundMs = 200;
// A phrase without sound, and every second phrase of the show, gets a shorter margin.
inline constexpr int kAfterSilenceMs = 100;

} // namespace platform

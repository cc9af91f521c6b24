#pragma once
// What every fuzz target provides, and helpers they share. A target defines
// LLVMFuzzerTestOneInput, orlikFuzzSeeds (starting inputs) and orlikFuzzInit (once
// per process). The same target links either with libFuzzer or with the standalone
// driver that replays its seeds and a fixed number of mutated inputs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
std::vector<std::string> orlikFuzzSeeds();
void orlikFuzzInit(int *argc, char ***argv);

namespace fuzz {

// A path in the temporary folder, unique to this process, with the given suffix.
std::string tempPath(const std::string &suffix);
// Writes bytes to path (replacing it); false on failure.
bool writeBytes(const std::string &path, const std::uint8_t *data, std::size_t size);
// Splits a cipher input: the first byte gives the key length (below 32), then the
// key, then the text. size must be at least 1.
void splitKeyAndText(const std::uint8_t *data, std::size_t size, std::string &key,
                     std::string &text);
// Removes a database file and its journal, WAL and shared-memory companions.
void removeDatabase(const std::string &path);

} // namespace fuzz

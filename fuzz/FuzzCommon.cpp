/*
 * Helpers the fuzz targets share: a temporary path for each process, writing input bytes to a
 * file, removing a database together with its companion files, and splitting cipher input into a
 * key and a text.
 */
#include "FuzzCommon.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

std::string tempPath(const std::string &suffix)
{
    const char *t = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string dir = (t && *t) ? t : "/tmp";
    // The process id keeps fuzz processes running side by side from using each other's files.
    return dir + "/orlik_fuzz_" + std::to_string(::getpid()) + suffix;
}

bool writeBytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // With size zero, fwrite is skipped and an empty file is still made. A failing fclose also
    // gives false.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void removeDatabase(const std::string &path)
{
    // Removing a file that is not there simply fails, and that failure is ignored.
    for (const char *s : {"", "-journal", "-wal", "-shm"})
        std::remove((path + s).c_str());
}

void splitKeyAndText(const std::uint8_t *data, std::size_t size, std::string &key,
                     std::string &text)
{
    // The key length is data[0] % 32, capped at the bytes that follow. With data[0] 0x09 and size
    // 5, the key takes 4 bytes and the text is empty.
    const std::size_t keyLen = std::min<std::size_t>(data[0] % 32, size - 1);
    key.assign(reinterpret_cast<const char *>(data + 1), keyLen);
    text.assign(reinterpret_cast<const char *>(data + 1 + keyLen), size - 1 - keyLen);
}

} // namespace fuzz

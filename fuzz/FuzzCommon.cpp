#include "FuzzCommon.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

std::string tempPath(const std::string &suffix)
{
    const char *t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    return dir + "/orlik_fuzz_" + std::to_string(::getpid()) + suffix;
}

bool writeBytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void removeDatabase(const std::string &path)
{
    for (const char *s : {"", "-journal", "-wal", "-shm"})
        std::remove((path + s).c_str());
}

} // namespace fuzz

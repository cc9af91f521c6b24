/*
 * Copies bytes out of and into a string at a moving position: reads stop at the end, and writes
 * grow the string when they run past it.
 */
#include "MemoryStream.h"

#include <cstring>

std::int64_t TMemoryStream::Read(void *dest, std::int64_t count)
{
    if (count <= 0 || FPos >= Size())
        return 0;
    // The count is capped at the bytes left; for example, size 10, position 7 and count 5 read 3.
    const std::int64_t n = count < Size() - FPos ? count : Size() - FPos;
    std::memcpy(dest, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
}

void TMemoryStream::Write(const void *src, std::int64_t count)
{
    if (count <= 0)
        return;
    const auto end = static_cast<size_t>(FPos + count);
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPos, src, static_cast<size_t>(count));
    FPos += count;
}

#include "MemoryStream.h"

#include <cstring>

std::int64_t TMemoryStream::Read(void *dest, std::int64_t count)
{
    if (count <= 0 || m_pos >= Size())
        return 0;
    const std::int64_t n = count < Size() - m_pos ? count : Size() - m_pos;
    std::memcpy(dest, m_data.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

void TMemoryStream::Write(const void *src, std::int64_t count)
{
    if (count <= 0)
        return;
    const auto end = static_cast<size_t>(m_pos + count);
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_pos, src, static_cast<size_t>(count));
    m_pos += count;
}

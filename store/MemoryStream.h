#pragma once
// An in-memory byte stream with a position, as blobs are handed out and stored.
#include <cstdint>
#include <string>

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : m_data(std::move(bytes)) {}
    std::int64_t Size() const { return static_cast<std::int64_t>(m_data.size()); }
    std::int64_t Position() const { return m_pos; }
    void SetPosition(std::int64_t p) { m_pos = p < 0 ? 0 : (p > Size() ? Size() : p); }
    // Reads up to count bytes from the position on; returns how many were read.
    std::int64_t Read(void *dest, std::int64_t count);
    void Write(const void *src, std::int64_t count);
    const std::string &Data() const { return m_data; }
    void Clear() { m_data.clear(); m_pos = 0; }
private:
    std::string m_data;
    std::int64_t m_pos = 0;
};

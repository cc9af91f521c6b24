#pragma once
// An in-memory byte stream with a position, as blobs are handed out and stored.
#include <cstdint>
#include <string>

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : FData(std::move(bytes)) {}
    std::int64_t Size() const { return static_cast<std::int64_t>(FData.size()); }
    std::int64_t Position() const { return FPos; }
    void SetPosition(std::int64_t p) { FPos = p < 0 ? 0 : (p > Size() ? Size() : p); }
    // Reads up to count bytes from the position on; returns how many were read.
    std::int64_t Read(void *dest, std::int64_t count);
    void Write(const void *src, std::int64_t count);
    const std::string &Data() const { return FData; }
    void Clear() { FData.clear(); FPos = 0; }
private:
    std::string FData;
    std::int64_t FPos = 0;
};

#pragma once
// A small file system that can really fill up: a tmpfs mounted in a mount namespace of
// this process alone, so it goes away with the process whatever happens. Needs the right
// to mount (root, or an unprivileged user namespace); without it, mounted() is false and
// why() says what was refused.
#include <cstdint>
#include <string>

namespace robust {

class SmallDisk {
public:
    explicit SmallDisk(std::int64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return FMounted; }
    const std::string &why() const { return FWhy; }
    const std::string &folder() const { return FFolder; }   // the file system's root

    // Fills the disk with a filler file until at most `leave` bytes are free.
    void fill(std::int64_t leave = 0);
    void unfill();   // removes the filler
    std::int64_t freeBytes() const;

    // Mounts `source` (a file) over `target` (a file): renaming onto target then fails.
    bool bindOver(const std::string &source, const std::string &target);
    void unbind(const std::string &target);

private:
    std::string FFolder;
    std::string FWhy;
    bool FMounted = false;
};

} // namespace robust

#pragma once
// For a test that meets another connection's lock on purpose: connections opened while
// this lives wait that long for the lock instead of the programs' full wait, so the
// test does not sit it out. The programs' own wait is covered by a test of its own.
#include "SQLiteTable3.h"

#include <cstdint>

namespace fixture {

class ShortLockWait {
public:
    explicit ShortLockWait(std::int32_t ms = 50) : FOld(TSQLiteDatabase::DefaultBusyTimeout())
    {
        TSQLiteDatabase::SetDefaultBusyTimeout(ms);
    }
    ~ShortLockWait() { TSQLiteDatabase::SetDefaultBusyTimeout(FOld); }
    ShortLockWait(const ShortLockWait &) = delete;
    ShortLockWait &operator=(const ShortLockWait &) = delete;

private:
    std::int32_t FOld;
};

} // namespace fixture

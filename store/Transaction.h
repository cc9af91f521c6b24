#pragma once
// One way to run work in a transaction, for the lesson's connection and for any other
// (the progress file's raw connection names its own begin, commit and rollback).
#include "uSQLite3.h"

#include <type_traits>
#include <utility>

namespace lesson {

// begin(), then work() and commit(); when either raises, rollback() and the error goes
// on to the caller. A rollback that fails as well is passed over: the first error is the
// one worth reporting. Returns what work returns.
template <typename Begin, typename Commit, typename Rollback, typename Work>
decltype(auto) inTransaction(Begin &&begin, Commit &&commit, Rollback &&rollback, Work &&work)
{
    begin();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
            work();
            commit();
        } else {
            auto result = work();
            commit();
            return result;
        }
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
}

// The same on a lesson's connection (BEGIN TRANSACTION, COMMIT, ROLLBACK), so the
// connection is usable again after a failure.
template <typename Work> decltype(auto) inTransaction(ISQLiteDatabase &db, Work &&work)
{
    return inTransaction([&] { db.BeginTransaction(); }, [&] { db.Commit(); }, [&] { db.Rollback(); },
                         std::forward<Work>(work));
}

} // namespace lesson

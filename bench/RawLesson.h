#pragma once
// Lessons the benchmarks write through plain sqlite3, so that the raw baselines never
// go through our own store.
#include <filesystem>
#include <string>
#include <vector>

namespace rawlesson {

// The new-lesson tables as the programs declare them.
inline constexpr const char *kTables =
    "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
    "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
    "Picture BLOB COLLATE NOCASE);"
    "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));";
// The tables, the seed identity row, and an open transaction for the records to come.
inline const std::string kTablesIdentityBegin =
    std::string(kTables) + "INSERT INTO autor VALUES(NULL,'9F0AC61B3D','A05F19C8','lekcja nr.001');BEGIN;";

// Files made during a run, removed when the program ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles()
    {
        for (const auto &p : paths)
            std::filesystem::remove(p);
    }
};

} // namespace rawlesson

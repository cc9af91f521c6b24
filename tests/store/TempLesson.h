#pragma once
// A fresh folder per test for lesson files; removed with everything in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempLesson : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "storetestXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        FDir = tmpl;
        path = FDir + "/lekcja.db";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    std::string file(const std::string &name) const { return FDir + "/" + name; }

    std::string path;

private:
    std::string FDir;
};

// Runs code that must raise ESQLiteException and gives its text.
template <typename F>
std::string errorOf(F &&f)
{
    try {
        f();
    } catch (const ESQLiteException &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("wrong exception type: ") + e.what();
    }
    return "no exception";
}

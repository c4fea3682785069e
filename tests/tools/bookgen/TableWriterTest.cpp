/*
 * Exercises bookgen::write_table, which turns book entries and an origin pair into C++ source text
 * on disk. Each test writes into a scratch directory that the fixture makes before it and removes
 * after it, then judges the result by the file's text, its time stamp or its absence. Failure is
 * expected to show both in the return value and in the error string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/bookgen/table_writer.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The iterator pair copies the stream to its end; a file that could not be opened gives an
    // empty string, so the find checks on it fail.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TableWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("tavlon-table-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TableWriter, WritesEveryEntryAndTheOrigin) {
    const engine::tagBOOK book[] = {{0x00000001u, 0xA7AA, 7}, {0xFFFFFFFFu, 0x0102, 1473}};
    const fs::path path = dir_ / "book_table.cpp";
    std::string error;
    ASSERT_TRUE(bookgen::write_table(path, book, {123, 30}, &error)) << error;
    const std::string text = read_file(path);
    EXPECT_NE(text.find("std::array<tagBOOK, 2> kBook"), std::string::npos) << text;
    EXPECT_NE(text.find("{0x00000001u, 0xA7AA, 7},"), std::string::npos) << text;
    EXPECT_NE(text.find("{0xFFFFFFFFu, 0x0102, 1473},"), std::string::npos) << text;
    EXPECT_NE(text.find("_bookorigin{123, 30}"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(TableWriter, UnchangedTableKeepsItsTimeStampAndAChangedOneIsReplaced) {
    const engine::tagBOOK book[] = {{0x10u, 0xA7AA, 7}};
    const fs::path path = dir_ / "book_table.cpp";
    std::string error;
    ASSERT_TRUE(bookgen::write_table(path, book, {1, 30}, &error)) << error;
    // Backdated by an hour so that a rewrite shows: two writes in quick succession could otherwise
    // carry the same stamp.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, old_time);
    ASSERT_TRUE(bookgen::write_table(path, book, {1, 30}, &error)) << error;
    EXPECT_EQ(fs::last_write_time(path), old_time);

    // Only the last number differs, 7 against 8, so even the smallest change must reach the file.
    const engine::tagBOOK heavier[] = {{0x10u, 0xA7AA, 8}};
    ASSERT_TRUE(bookgen::write_table(path, heavier, {1, 30}, &error)) << error;
    EXPECT_NE(read_file(path).find("0xA7AA, 8}"), std::string::npos);
}

TEST_F(TableWriter, UnwritablePlaceIsAnErrorAndLeavesNothing) {
    const engine::tagBOOK book[] = {{0x10u, 0xA7AA, 7}};
    const fs::path path = dir_ / "missing" / "book_table.cpp";
    std::string error;
    EXPECT_FALSE(bookgen::write_table(path, book, {1, 30}, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace

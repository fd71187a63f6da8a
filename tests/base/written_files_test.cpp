// The files a run opened for writing, taken away when its set-up is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_handle.h"
#include "base/written_files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::temp_working_dir;
using torva_test::write_file;

// Each file opened once through the one way files open, then the list
// taken away: a file the run made or emptied goes; one it only appended to,
// one it read and the kept summary stay with what they hold.
TEST(WrittenFiles, RemovesWhatTheRunMadeOrEmptiedOnly) {
  const struct {
    const char* name;
    bool existed;
    const char* mode;
    bool removed;
  } rows[] = {
      {"made.out", false, "w", true},         {"emptied.out", true, "w", true},
      {"appended_new.out", false, "a", true}, {"appended_old.out", true, "a", false},
      {"read.in", true, "r", false},          {"summary.txt", false, "w", false},
  };
  temp_working_dir dir;
  start_noting_written_files();
  for (const auto& row : rows) {
    if (row.existed) write_file(dir.path() / row.name, "the user's\n");
    file_handle h;
    ASSERT_TRUE(open_file_handle(h, row.name, row.mode)) << row.name;
    close_file_handle(h);
  }
  EXPECT_EQ(remove_written_files("summary.txt"), 3);
  for (const auto& row : rows) {
    EXPECT_EQ(fs::exists(dir.path() / row.name), !row.removed) << row.name;
    if (row.existed && !row.removed) {
      EXPECT_EQ(read_file(dir.path() / row.name), "the user's\n") << row.name;
    }
  }
  // The list is emptied: a second call takes nothing.
  EXPECT_EQ(remove_written_files(""), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "summary.txt"));
}

// A run starts its own list, and its time loop lists nothing: what an
// earlier run wrote, and what the run writes after its set-up, stay.
TEST(WrittenFiles, OnlyTheSetUpOfTheRunIsListed) {
  temp_working_dir dir;
  const auto write = [](const char* name) {
    file_handle h;
    ASSERT_TRUE(open_file_handle(h, name, "w"));
    close_file_handle(h);
  };
  start_noting_written_files();
  write("earlier_run.out");
  start_noting_written_files();
  write("set_up.out");
  stop_noting_written_files();
  write("time_loop.out");
  EXPECT_EQ(remove_written_files(""), 0);
  for (const char* name : {"earlier_run.out", "set_up.out", "time_loop.out"})
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

}  // namespace

#include <gtest/gtest.h>

#include "support/script_run.h"

namespace quirtle::testing {
namespace {

TEST(MainScreen, QuitLeavesClearedScreenAndStatusZero) {
  TempDirectory directory;
  directory.Write("notes.txt", "hello\r\n");
  const RunResult result = RunScript({"notes.txt"}, Typed("q"));
  EXPECT_EQ(0, result.exitStatus);
  ASSERT_EQ(1u, result.screensAtKeyWait.size());
  const VideoMemory& menu = result.screensAtKeyWait[0];
  EXPECT_EQ("NOTES.TXT", RowText(menu, 10, 6, 14));
  EXPECT_EQ(std::string(80, ' '), RowText(result.finalScreen, 1));
  EXPECT_TRUE(directory.Exists("notes.txt"));
}

}  // namespace
}  // namespace quirtle::testing

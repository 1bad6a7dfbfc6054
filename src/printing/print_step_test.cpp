#include "printing/print_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/script_host.h"
#include "support/expected_print.h"
#include "support/print_fixture.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint8_t kLightCyanOnBlack = 0x0B;
constexpr int kTicksPerSecond = 18;

// The whole stream the print would send without interruption.
std::string FullStream(const PrintSetUp& print, const PrintLook& look) {
  // Called with page counts that need no blank pages, save the one-page landscape sheet.
  if (print.orientation == "L" && print.sides == "D" && print.pageCount == 1) {
    return ExpectedLandscapeRun(look, {{1, 2}}, true, true);
  }
  if (print.orientation == "L" && print.sides == "D" && print.pageCount > 2) {
    return ExpectedPamphlet(look, print.pageCount);
  }
  if (print.orientation == "L") return ExpectedTwoUp(look, print.pageCount);
  if (print.sides == "D") return ExpectedPortraitDouble(look, print.pageCount);
  std::vector<int> pages;
  for (int page = 1; page <= print.pageCount; ++page) pages.push_back(page);
  return ExpectedPortraitRun(look, pages, true, true);
}

void ExpectPageFilesDeleted(const TempDirectory& directory) {
  for (const std::string& name : directory.Entries()) {
    EXPECT_FALSE(name.ends_with(".qpx")) << name;
  }
}

// The device write attempts that time out: each run is a number of writes let through, then a
// number of time-outs.
struct TimeoutRun {
  int writesThrough;
  int timeouts;
};

std::deque<std::int16_t> Timeouts(const std::vector<TimeoutRun>& runs) {
  std::deque<std::int16_t> failures;
  for (const TimeoutRun run : runs) {
    failures.insert(failures.end(), static_cast<std::size_t>(run.writesThrough), 0);
    failures.insert(failures.end(), static_cast<std::size_t>(run.timeouts),
                    failure::kDeviceTimeout);
  }
  return failures;
}

std::string ErrorText(std::int16_t code) {
  return "Error encountered.  Error number  " + std::to_string(code);
}

// Each body line tests the keyboard once and the turn-over prompt once more, so a key due after
// n polls is seen by the n-th test: the abort comes before the n-th body line of the job.
TEST(PrintAbort, KeyStopsThePassBeforeTheNextBodyLineAndSendsTheReset) {
  struct Case {
    const char* name;
    PrintSetUp print;
    bool secondSide;
    long afterPolls;
    // Printed lines that reach the printer before the reset.
    std::size_t linesBefore;
    std::int16_t key = 'a';
  };
  const Case cases[] = {
      {"booklet, first body line", Print("L", "D", 8), false, 1, 2},
      {"booklet, second front sheet, line 10", Print("L", "D", 8), false, 66 + 10, 72 + 2 + 9},
      {"booklet, first back sheet, line 1", Print("L", "D", 8), true, 133 + 1, 144 + 2, key::kF1},
      {"booklet, last back sheet, line 66", Print("L", "D", 8), true, 133 + 66 + 66,
       144 + 72 + 2 + 65},
      {"double portrait, page 3, line 5", Print("P", "D", 4), false, 66 + 5, 71 + 2 + 4},
      {"double portrait, page 2, line 1", Print("P", "D", 4), true, 133 + 1, 142 + 2},
      {"double portrait, page 4, line 30", Print("P", "D", 4), true, 133 + 66 + 30,
       142 + 71 + 2 + 29, key::kEscape},
      {"single portrait, last line of page 2", Print("P", "S", 2), false, 66 + 66, 71 + 2 + 65},
      {"two-up, second sheet, line 1", Print("L", "S", 4), false, 66 + 1, 72 + 2},
      {"one sheet, line 40", Print("L", "D", 1), false, 40, 2 + 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const PrintOutcome outcome = RunPrint(c.print, [&c](ScriptHost& host) {
      if (c.secondSide) host.keys.push_back(TurnOverAnswer());
      host.keys.push_back(ScriptKey{c.key, 0, c.afterPolls});
    });
    EXPECT_FALSE(outcome.scriptExhausted);
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    ExpectSameStream(FirstLines(FullStream(c.print, outcome.look), c.linesBefore) + kResetString,
                     outcome.printed);
    // Only the turn-over prompt waits for a key; an abort on side one never reaches it.
    EXPECT_EQ(c.secondSide ? 1u : 0u, outcome.screensAtKeyWait.size());
    EXPECT_TRUE(outcome.documentPrinted);
    EXPECT_EQ(kLightGreyOnBlack, outcome.documentPrintedAttribute);
    EXPECT_EQ("", outcome.errorText);
    ExpectPageFilesDeleted(directory);
  }
}

TEST(TurnOverPause, QQuitsWithTheResetAndAnyOtherKeyPrintsTheSecondSide) {
  struct Case {
    PrintSetUp print;
    std::int16_t answer;
    bool quits;
    int waitSeconds;
    std::size_t frontLines;
  };
  const Case cases[] = {
      {Print("L", "D", 4), 'Q', true, 8, 72},
      {Print("L", "D", 8), 'q', true, 8, 144},
      {Print("L", "D", 4), key::kF10, false, 8, 72},
      {Print("P", "D", 2), 'q', true, 5, 71},
      {Print("P", "D", 4), 'Q', true, 5, 142},
      {Print("P", "D", 2), ' ', false, 5, 71},
      {Print("P", "D", 4), key::kEnter, false, 5, 142},
      // Nothing on either side, but still the pause, and Q still resets the printer.
      {Print("P", "D", 0), 'Q', true, 5, 0},
      {Print("P", "D", 0), 'x', false, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print.orientation + c.print.sides + " " + std::to_string(c.print.pageCount) +
                 " pages, answer " + std::to_string(c.answer));
    TempDirectory directory;
    std::uint64_t ticksAtPrompt = 0;
    const PrintOutcome outcome = RunPrint(c.print, [&](ScriptHost& host) {
      host.keys.push_back(TurnOverAnswer(c.answer));
      host.onWaitForKey = [&ticksAtPrompt] { ticksAtPrompt = ScriptElapsedTicks(); };
    });
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    const std::string full = FullStream(c.print, outcome.look);
    ExpectSameStream(c.quits ? FirstLines(full, c.frontLines) + kResetString : full,
                     outcome.printed);
    EXPECT_TRUE(outcome.documentPrinted);
    EXPECT_EQ(c.quits ? kLightCyanOnBlack : kLightGreyOnBlack, outcome.documentPrintedAttribute);
    ExpectPageFilesDeleted(directory);

    EXPECT_GE(ticksAtPrompt, static_cast<std::uint64_t>(c.waitSeconds * kTicksPerSecond));
    EXPECT_LT(ticksAtPrompt, static_cast<std::uint64_t>((c.waitSeconds + 1) * kTicksPerSecond));
    ASSERT_EQ(1u, outcome.screensAtKeyWait.size());
    const VideoMemory& prompt = outcome.screensAtKeyWait.front();
    EXPECT_EQ("Turn paper over and place back in sheet feeder.", RowText(prompt, 14, 6, 52));
    EXPECT_EQ("Press any key to continue or -Q- to quit.", RowText(prompt, 15, 6, 46));
    EXPECT_EQ(kLightCyanOnBlack, AttributeAt(prompt, 14, 6));
    EXPECT_EQ(kLightCyanOnBlack, AttributeAt(prompt, 15, 46));
  }
}

// A key that arrives after side one's last abort test, while the pause waits before its
// prompt, is kept: it answers the prompt the moment the prompt is shown.
TEST(TurnOverPause, KeyPressedDuringTheWaitAnswersThePrompt) {
  struct Case {
    PrintSetUp print;
    long sideOnePolls;
    std::int16_t key;
    bool quits;
    std::size_t frontLines;
  };
  const Case cases[] = {
      {Print("L", "D", 4), 66, 'Q', true, 72},
      {Print("L", "D", 4), 66, 'n', false, 72},
      {Print("P", "D", 4), 132, 'q', true, 142},
      {Print("P", "D", 2), 66, key::kF1, false, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print.orientation + c.print.sides + " " + std::to_string(c.print.pageCount) +
                 " pages, key " + std::to_string(c.key));
    TempDirectory directory;
    int keysWaitingAtPrompt = -1;
    const PrintOutcome outcome = RunPrint(c.print, [&](ScriptHost& host) {
      // Due two ticks into the wait; the side has made no tick pass before it.
      host.keys.push_back(ScriptKey{c.key, 2, c.sideOnePolls});
      host.onWaitForKey = [&keysWaitingAtPrompt] { keysWaitingAtPrompt = KeysWaiting(); };
    });
    EXPECT_FALSE(outcome.scriptExhausted);
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    EXPECT_EQ(1, keysWaitingAtPrompt);
    const std::string full = FullStream(c.print, outcome.look);
    ExpectSameStream(c.quits ? FirstLines(full, c.frontLines) + kResetString : full,
                     outcome.printed);
    EXPECT_TRUE(outcome.documentPrinted);
  }
}

// On a serial port every body line is followed by a wait on the clock, which is a moment to look
// at the screen: the progress of the line before stands there.
TEST(StatusArea, EachPassShowsItsTitleAndProgressWhereItsSideSays) {
  struct Case {
    PrintSetUp print;
    int titleRow;
    std::string title;
    int progressRow;
    int progressColumn;
    std::string progress;
  };
  const Case cases[] = {
      {Print("L", "D", 8, kCom1), 13, "Printing side one", 13, 24, "pages 1 and 8 line 12 "},
      {Print("L", "D", 8, kCom1), 16, "Printing side two", 16, 24, "pages 4 and 5 line 65 "},
      {Print("L", "S", 4, kCom2), 15, "Printing single side", 13, 27, "pages 3 and 4 line 7 "},
      {Print("L", "D", 1, kCom1), 13, "Printing side one.", 13, 26, "Pages 1 and 2 line 65 "},
      {Print("P", "S", 3, kCom1), 13, "Printing single side", 13, 27, "page 2 line 9 "},
      {Print("P", "D", 4, kCom1), 13, "Printing side one", 13, 25, "page 3 line 1 "},
      {Print("P", "D", 4, kCom2), 16, "Printing side two", 16, 25, "Page 4 line 40 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + ", " + c.progress);
    TempDirectory directory;
    const int progressEnd = c.progressColumn + static_cast<int>(c.progress.size()) - 1;
    std::optional<VideoMemory> shown;
    RunPrint(c.print, [&](ScriptHost& host) {
      host.keys.push_back(TurnOverAnswer());
      host.onIdle = [&] {
        if (!shown && RowText(video, c.progressRow, c.progressColumn, progressEnd) == c.progress) {
          shown = video;
        }
      };
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(c.title, RowText(*shown, c.titleRow, 6, 5 + static_cast<int>(c.title.size())));
    EXPECT_EQ("Any key aborts!", RowText(*shown, c.progressRow, 52, 66));
    EXPECT_EQ(kLightGreyOnBlack, AttributeAt(*shown, c.titleRow, 6));
    EXPECT_EQ(kLightGreyOnBlack, AttributeAt(*shown, c.progressRow, c.progressColumn));
    if (c.titleRow == 16) {
      // The turn-over prompt stays above the second side's progress.
      EXPECT_EQ("Turn paper over and place back in sheet feeder.", RowText(*shown, 14, 6, 52));
      EXPECT_EQ(kLightCyanOnBlack, AttributeAt(*shown, 15, 6));
    } else {
      for (int row = 13; row <= 16; ++row) {
        if (row == c.titleRow || row == c.progressRow) continue;
        EXPECT_EQ(std::string(68, ' '), RowText(*shown, row, 5, 72)) << "row " << row;
      }
    }
  }
}

TEST(SerialPace, FiveTicksFollowEveryBodyLineOnTheSerialPortsOnly) {
  struct Case {
    PrintSetUp print;
    bool paced;
  };
  const Case cases[] = {
      {Print("P", "S", 2, "LPT2:"), false},
      {Print("L", "S", 4, "LPT1:"), false},
      {Print("P", "S", 2, kCom1), true},
      {Print("L", "S", 4, kCom2), true},
      // Only the port name counts, not the parameters after it.
      {Print("P", "S", 1, "COM2:"), true},
  };
  std::uint64_t unpacedTicks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print.outputDevice + ", " + c.print.orientation + " " +
                 std::to_string(c.print.pageCount) + " pages");
    TempDirectory directory;
    const std::string portFile = PortFile(c.print.outputDevice);
    // How much had reached the port each time the program waited on the clock while printing.
    std::vector<std::uintmax_t> sentAtTick;
    const PrintOutcome outcome = RunPrint(c.print, [&](ScriptHost& host) {
      host.onIdle = [&] {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(portFile, missing);
        if (!missing && RowText(video, 16, 6, 22) != "Document printed.") {
          sentAtTick.push_back(size);
        }
      };
    });
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    const std::string full = FullStream(c.print, outcome.look);
    const std::string serialEnd = c.print.outputDevice.starts_with("COM") ? "\x1a" : "";
    ExpectSameStream(full + serialEnd, outcome.printed);

    // Body lines are lines 3 to 68 of every sheet or page.
    const std::size_t linesPerSheet = c.print.orientation == "L" ? 72 : 71;
    std::vector<std::uintmax_t> expected;
    std::uintmax_t offset = 0;
    const std::vector<std::string> lines = PrintedLines(full);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      offset += lines[i].size();
      const std::size_t lineInSheet = i % linesPerSheet + 1;
      if (c.paced && lineInSheet >= 3 && lineInSheet <= 68)
        expected.insert(expected.end(), 5, offset);
    }
    EXPECT_EQ(expected, sentAtTick);

    const std::uint64_t bodyLines =
        static_cast<std::uint64_t>(c.print.pageCount) * 66 / (c.print.orientation == "L" ? 2 : 1);
    if (!c.paced) {
      unpacedTicks = outcome.elapsedTicks;
    } else {
      EXPECT_EQ(unpacedTicks + 5 * bodyLines, outcome.elapsedTicks);
    }
  }
}

TEST(PrinterTimeout, FiveTimeoutsInASideAreRetriedWithNothingLostOrSentTwice) {
  struct Case {
    const char* name;
    PrintSetUp print;
    std::vector<TimeoutRun> timeouts;
  };
  const Case cases[] = {
      // The heading with the set-up string, a body line, the footer and the reset.
      {"portrait, across one side", Print("P", "S", 2), {{0, 1}, {40, 2}, {29, 1}, {72, 1}}},
      {"booklet, five before and five after the turn-over", Print("L", "D", 4), {{0, 5}, {72, 5}}},
      {"double portrait, five at the end of each side", Print("P", "D", 2), {{70, 5}, {1 + 70, 5}}},
      {"serial port", Print("L", "S", 2, kCom1), {{10, 3}, {20, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const PrintOutcome outcome = RunPrint(c.print, [&c](ScriptHost& host) {
      host.keys.push_back(TurnOverAnswer());
      host.deviceFailures = Timeouts(c.timeouts);
    });
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    const std::string serialEnd = c.print.outputDevice.starts_with("COM") ? "\x1a" : "";
    ExpectSameStream(FullStream(c.print, outcome.look) + serialEnd, outcome.printed);
    EXPECT_EQ("", outcome.errorText);
    EXPECT_TRUE(outcome.documentPrinted);
    ExpectPageFilesDeleted(directory);
  }
}

TEST(PrinterTimeout, SixthTimeoutInASideEndsTheJobThroughTheErrorWindow) {
  struct Case {
    const char* name;
    PrintSetUp print;
    std::vector<TimeoutRun> timeouts;
    // Printed lines that reached the port before the line that timed out for the sixth time.
    std::size_t linesSent;
    // The error window's two, and the turn-over prompt's when it was reached.
    int bells;
  };
  const Case cases[] = {
      {"six on the first line", Print("P", "S", 1), {{0, 6}}, 0, 2},
      // Success does not give retries back.
      {"spread over a page", Print("P", "S", 2), {{3, 2}, {30, 3}, {10, 1}}, 43, 2},
      {"on side two of the booklet", Print("L", "D", 8), {{144 + 5, 6}}, 149, 3},
      {"on side two of double portrait", Print("P", "D", 2), {{71, 2}, {60, 4}}, 131, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const PrintOutcome outcome = RunPrint(c.print, [&c](ScriptHost& host) {
      host.keys.push_back(TurnOverAnswer());
      host.deviceFailures = Timeouts(c.timeouts);
    });
    EXPECT_EQ(exit_status::kEndedByError, outcome.exitStatus);
    EXPECT_EQ(ErrorText(failure::kDeviceTimeout), outcome.errorText);
    EXPECT_FALSE(outcome.documentPrinted);
    EXPECT_EQ(c.bells, outcome.bells);
    // No reset on this way out.
    ExpectSameStream(FirstLines(FullStream(c.print, outcome.look), c.linesSent), outcome.printed);
    ExpectPageFilesDeleted(directory);
  }
}

// A page file that is gone when its page comes up is an ordinary failure: the error window, and
// no reset for the printer.
TEST(PrintFailure, PageFileMissingAtTheSecondSideEndsTheJobWithoutTheReset) {
  struct Case {
    PrintSetUp print;
    std::string removed;
    std::size_t linesSent;
  };
  const Case cases[] = {
      {Print("P", "D", 2), "2.qpx", 71},
      {Print("L", "D", 4), "3.qpx", 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    TempDirectory directory;
    const PrintOutcome outcome = RunPrint(c.print, [&](ScriptHost& host) {
      host.keys.push_back(TurnOverAnswer());
      host.onWaitForKey = [&] { std::filesystem::remove(directory.path() / c.removed); };
    });
    EXPECT_EQ(exit_status::kEndedByError, outcome.exitStatus);
    EXPECT_EQ(ErrorText(failure::kFileNotFound), outcome.errorText);
    EXPECT_FALSE(outcome.documentPrinted);
    ExpectSameStream(FirstLines(FullStream(c.print, outcome.look), c.linesSent), outcome.printed);
    ExpectPageFilesDeleted(directory);
  }
}

}  // namespace
}  // namespace quirtle::testing

/*
 * Supplies the steps that the printing passes call around their lines, from the keyboard test to
 * the turn-over prompt. The passes share the screen's status area, printJob's retry count and the
 * current colours, so order matters: TurnOverPause leaves its prompt colours set, and
 * ShowSideTwoTitle puts the normal ones back.
 */
#include "printing/print_step.h"

#include "platform/bios_video.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/text_output.h"
#include "printing/printer_channel.h"
#include "screen/primitives.h"
#include "settings/print_settings.h"
#include "shell/error_handler.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

constexpr int kAbortHintColumn = 52;
constexpr int kSerialPaceTicks = 5;

}  // namespace

bool AbortRequested() {
  return TakeKeyIfWaiting().has_value();
}

void AbortPrint() {
  // The reset has to go first, because EndJob does not return.
  SendReset();
  EndJob();
}

void SerialPace() {
  // Only the port name is compared, so parameters after "COM1:" make no difference.
  const std::string_view port = std::string_view(printSettings.outputDevice).substr(0, 5);
  if (port == "COM1:" || port == "COM2:") WaitTicks(kSerialPaceTicks);
}

void ShowProgress(int row, int column, std::string_view items) {
  WriteLineAt(row, column, items);
  WriteLineAt(row, kAbortHintColumn, "Any key aborts!");
  HostPresent();
}

std::string SheetProgressItems(std::string_view label, int firstPage, int secondPage, int line) {
  std::string items(label);
  items += ScreenNumber(firstPage);
  items += "and";
  items += ScreenNumber(secondPage);
  items += "line";
  items += ScreenNumber(line);
  return items;
}

std::string PageProgressItems(std::string_view label, int page, int line) {
  std::string items(label);
  items += ScreenNumber(page);
  items += "line";
  items += ScreenNumber(line);
  return items;
}

void ClearStatusArea() {
  ScrollRegion(13, 5, 16, 72, 0);
}

void ShowPassTitle(int row, std::string_view title) {
  ClearStatusArea();
  WriteLineAt(row, 6, title);
}

void TurnOverPause(int seconds, TurnOverBell bell) {
  WaitSeconds(seconds);
  if (bell == TurnOverBell::kBeforeColours) Bell();
  SetColors(11, 0);
  if (bell == TurnOverBell::kAfterColours) Bell();
  // Five time-outs are retried on a side and the sixth ends the job; without this, those of side
  // one would use up side two's.
  printJob.timeoutRetries = 0;
  WriteLineAt(14, 6, "Turn paper over and place back in sheet feeder.");
  WriteLineAt(15, 6, "Press any key to continue or -Q- to quit.");
  // Keys pressed since side one's last abort test are still in the buffer: the first answers.
  if (UpperCaseKey(ReadKey()) == 'Q') {
    SendReset();
    EndJob();
  }
}

void ShowSideTwoTitle() {
  SetColors(7, 0);
  WriteLineAt(16, 6, "Printing side two");
}

}  // namespace quirtle

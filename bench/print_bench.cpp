// Whole prints through the script host (virtual clock, file target), one per pass and document
// size, reporting document lines and printer bytes per second; peak resident memory of the
// largest prints, each measured in a child process of its own; and the bytes the terminal host
// sends to a terminal while it paginates the largest document.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/script_run.h"

namespace {

using quirtle::ScriptKey;
using quirtle::testing::RunResult;
using quirtle::testing::RunScript;
using quirtle::testing::TempDirectory;
using quirtle::testing::Typed;

enum class Pass { kPortraitSingle, kPortraitDouble, kTwoUp, kOneSheet, kPamphlet };

std::string Document(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += "Line " + std::to_string(line) +
            " of the manual\twith a tab and some ordinary words to fill it out a little.\r\n";
  }
  return text;
}

void Append(std::vector<ScriptKey>& keys, const std::vector<ScriptKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

// The keys that choose a pass in the options dialogue and begin the print.
std::vector<ScriptKey> KeysFor(Pass pass) {
  const bool landscape = pass == Pass::kTwoUp || pass == Pass::kOneSheet || pass == Pass::kPamphlet;
  const bool twoSided =
      pass == Pass::kPortraitDouble || pass == Pass::kOneSheet || pass == Pass::kPamphlet;
  std::vector<ScriptKey> keys{{'c'}};
  Append(keys, Typed("201\r"));
  Append(keys, Typed(landscape ? "l\r" : "p\r"));
  Append(keys, Typed("\r"));
  Append(keys, Typed(twoSided ? "d\r" : "s\r"));
  Append(keys, Typed("y\r"));
  Append(keys, Typed("Quirtle Manual\r"));
  Append(keys, Typed("Printed for the bench\r"));
  keys.push_back({'b'});
  // The turn-over prompt reads it; the abort test never sees it.
  keys.push_back({'x', 0, 1L << 40});
  return keys;
}

void PrintPass(benchmark::State& state, Pass pass) {
  const int lines = static_cast<int>(state.range(0));
  TempDirectory directory;
  directory.Write("manual.txt", Document(lines));
  const std::vector<ScriptKey> keys = KeysFor(pass);
  std::size_t printerBytes = 0;
  for (auto _ : state) {
    const RunResult result = RunScript(
        {"manual.txt"}, keys, [](quirtle::ScriptHost& host) { host.recordScreens = false; });
    if (result.exitStatus != 0) state.SkipWithError("the print did not end normally");
    printerBytes = directory.Read("lpt1.pcl").size();
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["printer_bytes_per_second"] = benchmark::Counter(
      static_cast<double>(printerBytes), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["printer_bytes"] = static_cast<double>(printerBytes);
}

void PortraitSingle(benchmark::State& state) {
  PrintPass(state, Pass::kPortraitSingle);
}
void PortraitDouble(benchmark::State& state) {
  PrintPass(state, Pass::kPortraitDouble);
}
void TwoUp(benchmark::State& state) {
  PrintPass(state, Pass::kTwoUp);
}
void OneSheet(benchmark::State& state) {
  PrintPass(state, Pass::kOneSheet);
}
void Pamphlet(benchmark::State& state) {
  PrintPass(state, Pass::kPamphlet);
}

BENCHMARK(PortraitSingle)->Arg(660)->Arg(6600)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(PortraitDouble)->Arg(660)->Arg(6600)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoUp)->Arg(660)->Arg(6600)->Arg(32767)->Unit(benchmark::kMillisecond);
// A one-sheet print takes a one-page document by its nature.
BENCHMARK(OneSheet)->Arg(66)->Unit(benchmark::kMillisecond);
BENCHMARK(Pamphlet)->Arg(660)->Arg(6600)->Arg(32767)->Unit(benchmark::kMillisecond);

// Runs one print in a child process and returns its peak resident size in bytes.
long PeakResidentBytes(const std::string& documentName, const std::vector<ScriptKey>& keys) {
  const pid_t child = ::fork();
  if (child == 0) {
    const RunResult result = RunScript(
        {documentName}, keys, [](quirtle::ScriptHost& host) { host.recordScreens = false; });
    ::_exit(result.exitStatus);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  return usage.ru_maxrss * 1024L;
}

void PeakMemoryPamphlet32767(benchmark::State& state) {
  TempDirectory directory;
  directory.Write("manual.txt", Document(32767));
  long peak = 0;
  for (auto _ : state) peak = PeakResidentBytes("manual.txt", KeysFor(Pass::kPamphlet));
  if (peak < 0) state.SkipWithError("the print failed");
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(PeakMemoryPamphlet32767)->Iterations(1)->Unit(benchmark::kMillisecond);

void PeakMemoryOneGibibyteLine(benchmark::State& state) {
  TempDirectory directory;
  {
    std::ofstream out(directory.path() / "huge.txt", std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 1024; ++i) out << block;
  }
  long peak = 0;
  for (auto _ : state) peak = PeakResidentBytes("huge.txt", KeysFor(Pass::kPamphlet));
  if (peak < 0) state.SkipWithError("the print failed");
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(PeakMemoryOneGibibyteLine)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real program on a pseudo-terminal of 80 x 25: B paginates and prints the 32,767-line
// document to a file; every byte the terminal host writes is counted.
void TerminalBytesPagination32767(benchmark::State& state) {
  TempDirectory directory;
  directory.Write("manual.txt", Document(32767));
  std::size_t terminalBytes = 0;
  for (auto _ : state) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::execl(QUIRTLE_BINARY, QUIRTLE_BINARY, "manual.txt", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    terminalBytes = 0;
    bool begun = false;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      terminalBytes += static_cast<std::size_t>(got);
      if (!begun && std::string_view(buffer, static_cast<std::size_t>(got)).find("egin print") !=
                        std::string_view::npos) {
        begun = true;
        (void)!::write(master, "b", 1);
      }
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
  }
  state.counters["terminal_MB"] = static_cast<double>(terminalBytes) / 1e6;
}
BENCHMARK(TerminalBytesPagination32767)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

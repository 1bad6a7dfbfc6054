// The terminal host: the emulated PC shown in a real terminal through ncursesw. Video memory
// flows out to the terminal (PC rows and columns 1-based, the terminal's 0-based, the PC screen
// at the terminal's top left); bytes typed flow in through key translation to the keyboard
// buffer; the clock is the real time of day. Nothing here busy-waits: every wait is a poll() on
// the terminal and on the pipe the signal handlers write to.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string_view>

#include "platform/clock.h"
#include "platform/code_page_437.h"
#include "platform/failure.h"
#include "platform/host.h"
#include "platform/key_translation.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
// Last: it defines the terminal's capabilities as macros with ordinary names.
#include <term.h>

namespace quirtle {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The screen is brought up to date at most this often while the program works.
constexpr auto kPresentInterval = std::chrono::milliseconds(20);
// Bytes of an escape sequence arrive together; an Esc followed by nothing for this long is the
// Esc key.
constexpr auto kEscDelay = std::chrono::milliseconds(50);

// The PC's rows that a terminal of 24 rows can still work with; row 25 is shown where there
// is room.
constexpr int kLeastRows = 24;

constexpr int kNoCursor = 0;
constexpr int kUnderlineCursor = 1;
constexpr int kBlockCursor = 2;

constexpr std::uint64_t kMicrosecondsPerDay = 86400ull * 1000000ull;
constexpr std::uint64_t kTickNumerator = 1193180;  // ticks per 65,536 seconds
constexpr std::uint64_t kTickDenominator = 65536ull * 1000000ull;

struct TerminalHost {
  bool started = false;
  SCREEN* screen = nullptr;
  bool sixteenColours = false;
  bool colours = false;
  // What each of the 256 codes is drawn as.
  std::array<wchar_t, 256> glyphs{};
  // The cells as the terminal shows them; invalid after a resize or a notice.
  std::array<std::uint8_t, kVideoBytes> shown{};
  bool shownValid = false;
  std::uint64_t shownGeneration = 0;
  int shownCursorMode = -1;
  int shownCursorRow = 0;
  int shownCursorColumn = 0;
  bool tooSmall = false;
  // DECSCUSR, where the terminal describes it, for the cursor's shape.
  const char* setCursorStyle = nullptr;
  const char* resetCursorStyle = nullptr;
  SteadyClock::time_point lastPresent{};
  SteadyClock::time_point lastPoll{};
  SteadyClock::time_point lastByte{};
  // The time of day when the host started, and the steady clock then, so that the count moves
  // on steadily whatever happens to the system clock.
  bool clockAnchored = false;
  std::uint64_t anchorMicroseconds = 0;
  SteadyClock::time_point anchorSteady{};
  bool terminationThrown = false;
  struct sigaction previousActions[4]{};
  bool handlersInstalled = false;
};

TerminalHost host;

constexpr int kHandledSignals[4] = {SIGTERM, SIGHUP, SIGINT, SIGWINCH};

volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t resizePending = 0;
int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int number) {
  const int savedErrno = errno;
  if (number == SIGWINCH) {
    resizePending = 1;
  } else if (terminationSignal == 0) {
    terminationSignal = number;
  }
  const char wake = 0;
  if (signalPipe[1] >= 0) (void)!::write(signalPipe[1], &wake, 1);
  errno = savedErrno;
}

// Handlers go in before curses starts, so that curses leaves these signals to the host.
// Without SA_RESTART a signal also cuts a poll() short.
void InstallSignalHandlers() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) < 0) signalPipe[0] = signalPipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t index = 0; index < std::size(kHandledSignals); ++index) {
    ::sigaction(kHandledSignals[index], &action, &host.previousActions[index]);
  }
  host.handlersInstalled = true;
}

void RemoveSignalHandlers() {
  if (!host.handlersInstalled) return;
  for (std::size_t index = 0; index < std::size(kHandledSignals); ++index) {
    ::sigaction(kHandledSignals[index], &host.previousActions[index], nullptr);
  }
  host.handlersInstalled = false;
  for (int& end : signalPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void DrainSignalPipe() {
  char drained[64];
  while (signalPipe[0] >= 0 && ::read(signalPipe[0], drained, sizeof drained) > 0) {
  }
}

// Signals are acted on from the program's own calls, where leaving by an exception is safe;
// once is enough, as the program is on its way out from then on.
void CheckTermination() {
  if (terminationSignal == 0 || host.terminationThrown) return;
  host.terminationThrown = true;
  throw TerminationRequest{terminationSignal};
}

// Without a terminal there is nothing to show the program on and no keys to read; nothing has
// been opened or created yet, so the program ends here, plainly and with a failing status.
[[noreturn]] void RefuseToStart(const char* reason) {
  std::fprintf(stderr, "quirtle: %s\n", reason);
  std::exit(exit_status::kEndedByError);
}

// ---- Time of day ----

void AnchorClock() {
  if (host.clockAnchored) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const auto secondsIntoDay =
      static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  host.anchorMicroseconds =
      secondsIntoDay * 1000000ull + static_cast<std::uint64_t>(now.tv_nsec / 1000);
  host.anchorSteady = SteadyClock::now();
  host.clockAnchored = true;
}

std::uint64_t MicrosecondsIntoDay() {
  AnchorClock();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - host.anchorSteady);
  return (host.anchorMicroseconds + static_cast<std::uint64_t>(elapsed.count())) %
         kMicrosecondsPerDay;
}

std::uint32_t TicksAt(std::uint64_t microseconds) {
  const std::uint64_t ticks = microseconds * kTickNumerator / kTickDenominator;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, kTicksPerDay - 1));
}

// Milliseconds from now until the count next moves on, rounded up.
int MillisecondsToNextTick() {
  const std::uint64_t now = MicrosecondsIntoDay();
  const std::uint64_t next =
      ((TicksAt(now) + 1ull) * kTickDenominator + kTickNumerator - 1) / kTickNumerator;
  const std::uint64_t wait = next > now ? next - now : 0;
  return static_cast<int>(std::max<std::uint64_t>(1, (wait + 999) / 1000));
}

// ---- Screen ----

short CursesColour(int pcColour) {
  static constexpr short kCursesColours[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};
  return kCursesColours[pcColour & 7];
}

// With 16 colours each foreground of the PC has its own pair; with 8, the bright half is the
// dark one in bold, which most terminals draw bright.
short PairFor(int foreground, int background) {
  if (host.sixteenColours) return static_cast<short>(1 + foreground * 8 + background);
  return static_cast<short>(1 + (foreground & 7) * 8 + background);
}

void SetUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  host.colours = true;
  host.sixteenColours = COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8;
  const int foregrounds = host.sixteenColours ? 16 : 8;
  for (int foreground = 0; foreground < foregrounds; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const short bright = (foreground & 8) ? 8 : 0;
      init_pair(PairFor(foreground, background),
                static_cast<short>(CursesColour(foreground) + bright), CursesColour(background));
    }
  }
}

void SetUpGlyphs(bool unicode) {
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const auto character = static_cast<wchar_t>(CodePage437ToUnicode(byte));
    // A character the terminal's locale would not draw in one column falls back to ASCII.
    const bool usable = unicode && ::wcwidth(character) == 1;
    host.glyphs[byte] = usable ? character : static_cast<wchar_t>(CodePage437ToAscii(byte));
  }
}

void DrawCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  attr_t attributes = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (host.colours) {
    pair = PairFor(foreground, background);
    if (!host.sixteenColours && (foreground & 8)) attributes |= A_BOLD;
  } else {
    if (background != 0) attributes |= A_REVERSE;
    if (foreground & 8) attributes |= A_BOLD;
  }
  const wchar_t text[2] = {host.glyphs[character], L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, attributes, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &cell);
}

int VisibleRows() {
  return std::min(kScreenRows, LINES);
}

void ShowTooSmallNotice() {
  erase();
  char size[64];
  std::snprintf(size, sizeof size, "This one is %d x %d.", COLS, LINES);
  mvaddstr(0, 0, "Quirtle needs a terminal of at least 80 x 24.");
  mvaddstr(1, 0, size);
  mvaddstr(2, 0, "Please make it larger.");
  curs_set(0);
  host.shownCursorMode = -1;
  refresh();
}

void TakeNewSize() {
  resizePending = 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  host.tooSmall = LINES < kLeastRows || COLS < kScreenColumns;
  host.shownValid = false;
  host.shownCursorMode = -1;
  erase();
  if (host.tooSmall) ShowTooSmallNotice();
}

int CursorMode() {
  if (!CursorShown() || video.cursorRow > VisibleRows()) return kNoCursor;
  // The insert cursor covers half the cell or more; the overtype one a line or two at its foot.
  const int cellHeight = IsMonochromeAdapter() ? 14 : 8;
  const int height = video.cursorEndLine - video.cursorStartLine + 1;
  return height * 8 > 2 * cellHeight ? kBlockCursor : kUnderlineCursor;
}

void ShowCursor() {
  const int mode = CursorMode();
  if (mode != kNoCursor) move(video.cursorRow - 1, video.cursorColumn - 1);
  if (mode == host.shownCursorMode) return;
  host.shownCursorMode = mode;
  curs_set(mode == kNoCursor ? 0 : mode == kBlockCursor ? 2 : 1);
  if (mode != kNoCursor && host.setCursorStyle) {
    // DECSCUSR: 2 a steady block, 4 a steady underline.
    putp(tparm(host.setCursorStyle, mode == kBlockCursor ? 2 : 4));
  }
}

bool CursorMoved() {
  return video.cursorRow != host.shownCursorRow || video.cursorColumn != host.shownCursorColumn ||
         CursorMode() != host.shownCursorMode;
}

// Sends the cells that changed since the last time, and the cursor.
void Present(bool force) {
  if (!host.started) return;
  if (resizePending) TakeNewSize();
  const SteadyClock::time_point now = SteadyClock::now();
  if (!force && now - host.lastPresent < kPresentInterval) return;
  host.lastPresent = now;
  if (host.tooSmall) return;
  const bool cellsChanged = !host.shownValid || video.generation != host.shownGeneration;
  if (!cellsChanged && !CursorMoved()) return;
  if (cellsChanged) {
    const int rows = VisibleRows();
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const std::size_t offset =
            static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1) * 2;
        const std::uint8_t character = video.bytes[offset];
        const std::uint8_t attribute = video.bytes[offset + 1];
        if (host.shownValid && host.shown[offset] == character &&
            host.shown[offset + 1] == attribute) {
          continue;
        }
        DrawCell(row, column, character, attribute);
        host.shown[offset] = character;
        host.shown[offset + 1] = attribute;
      }
    }
    host.shownValid = true;
    host.shownGeneration = video.generation;
  }
  ShowCursor();
  host.shownCursorRow = video.cursorRow;
  host.shownCursorColumn = video.cursorColumn;
  refresh();
}

// ---- Keys ----

void StoreKeys(const std::vector<std::int16_t>& keys) {
  for (const std::int16_t key : keys) StoreKey(key);
}

void FlushEscDelay() {
  if (KeyBytesPending() && SteadyClock::now() - host.lastByte >= kEscDelay) {
    StoreKeys(FlushKeyBytes());
  }
}

// Waits up to timeout milliseconds (-1 for as long as it takes) for bytes from the terminal or
// a signal, and moves what came into the keyboard buffer. A terminal that has gone away is a
// hang-up.
void ReadTerminal(int timeout) {
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
  const int ready = ::poll(watched, signalPipe[0] >= 0 ? 2 : 1, timeout);
  if (ready > 0) {
    if (watched[1].revents) DrainSignalPipe();
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[256];
      const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (count > 0) {
        host.lastByte = SteadyClock::now();
        StoreKeys(TranslateKeyBytes(std::string_view(bytes, static_cast<std::size_t>(count))));
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        if (terminationSignal == 0) terminationSignal = SIGHUP;
      }
    }
  }
  FlushEscDelay();
}

// The poll timeout that ends the Esc delay of pending bytes, or `otherwise`.
int TimeoutWithEscDelay(int otherwise) {
  if (!KeyBytesPending()) return otherwise;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      host.lastByte + kEscDelay - SteadyClock::now());
  const int escape = static_cast<int>(std::max<std::int64_t>(1, left.count() + 1));
  return otherwise < 0 ? escape : std::min(otherwise, escape);
}

}  // namespace

void HostStart() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    RefuseToStart("standard input and output must be a terminal");
  }
  std::setlocale(LC_ALL, "");
  // Numbers keep the form the program was written for, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  termios settings{};
  std::uint8_t erase = 0x7F;
  if (::tcgetattr(STDIN_FILENO, &settings) == 0) erase = settings.c_cc[VERASE];
  ResetKeyTranslation(erase);

  terminationSignal = 0;
  resizePending = 0;
  host = TerminalHost{};
  InstallSignalHandlers();
  host.screen = newterm(nullptr, stdout, stdin);
  if (host.screen == nullptr) {
    RemoveSignalHandlers();
    RefuseToStart("the terminal (TERM) is not one this system can drive");
  }
  host.started = true;
  // Keys are read as raw bytes and translated here: no echo, no signals from Ctrl-C, CR kept as
  // CR, and curses never looks at the input itself.
  raw();
  noecho();
  nonl();
  typeahead(-1);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  SetUpColours();
  SetUpGlyphs(unicode);
  const char* set = tigetstr("Ss");
  const char* reset = tigetstr("Se");
  if (set != nullptr && set != reinterpret_cast<char*>(-1)) host.setCursorStyle = set;
  if (reset != nullptr && reset != reinterpret_cast<char*>(-1)) host.resetCursorStyle = reset;
  AnchorClock();
  TakeNewSize();
  Present(true);
}

void HostStop() {
  if (host.started) {
    host.started = false;
    if (host.resetCursorStyle) putp(host.resetCursorStyle);
    curs_set(1);
    attrset(A_NORMAL);
    erase();
    refresh();
    endwin();
    // The terminal is back on the screen the shell uses; the program leaves it clean, as it
    // would have on the PC.
    const char* clearCapability = tigetstr("clear");
    if (clearCapability != nullptr && clearCapability != reinterpret_cast<char*>(-1)) {
      tputs(clearCapability, 1, std::putchar);
    }
    std::fflush(stdout);
    delscreen(host.screen);
    host.screen = nullptr;
  }
  RemoveSignalHandlers();
}

void HostPresent() {
  CheckTermination();
  Present(false);
}

void HostPollKeyboard() {
  CheckTermination();
  if (!host.started) return;
  const SteadyClock::time_point now = SteadyClock::now();
  if (now - host.lastPoll >= kPresentInterval) {
    host.lastPoll = now;
    ReadTerminal(0);
  }
  Present(false);
  CheckTermination();
}

void HostWaitForKey() {
  CheckTermination();
  if (!host.started) return;
  Present(true);
  while (KeysWaiting() == 0) {
    ReadTerminal(TimeoutWithEscDelay(-1));
    CheckTermination();
    if (resizePending) Present(true);
  }
}

std::uint32_t HostTicks() {
  return TicksAt(MicrosecondsIntoDay());
}

void HostIdle() {
  CheckTermination();
  if (!host.started) return;
  Present(false);
  ReadTerminal(TimeoutWithEscDelay(MillisecondsToNextTick()));
  CheckTermination();
}

void HostBell() {
  if (host.started) {
    beep();
  } else {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

std::int16_t HostInjectedDeviceFailure() {
  return 0;
}

}  // namespace quirtle

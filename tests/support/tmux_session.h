#pragma once
// The real program run in a detached tmux session of a fixed size, for end-to-end tests: keys
// go in by tmux's key names, the screen comes back through capture-pane, and the program's
// process id and exit status are recorded by a small wrapper script. Each session has its own
// tmux server (a socket of its own), killed when the session object goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quirtle::testing {

inline constexpr std::chrono::milliseconds kTmuxTimeout{10000};

struct TmuxOptions {
  // Arguments of the program (the document's name, usually).
  std::vector<std::string> arguments;
  // The program's working directory; a TempDirectory's path, usually.
  std::filesystem::path directory;
  // Variables set for the program (QUIRTLE_LPT1, LC_ALL, ...) and variables removed.
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> unsetEnvironment;
  int columns = 80;
  int rows = 25;
  // TERM inside the session; tmux understands both "screen" and "tmux-256color".
  std::string terminal = "screen";
  // The program's locale unless the environment above sets LC_ALL itself.
  std::string locale = "C.UTF-8";
  // Standard error kept apart from the screen, for Errors(); otherwise it shows in the pane.
  bool stderrToFile = false;
  std::string program;  // the program under test when empty
};

// True when the tmux command can be run.
bool TmuxAvailable();

class TmuxSession {
 public:
  // Starts the program; throws std::runtime_error when tmux is missing or cannot start.
  explicit TmuxSession(const TmuxOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names: "q", "Enter", "Escape", "F1", "S-F1", "C-Home", "BSpace", "Tab",
  // "BTab", "Up", "DC", "IC", "PPage", "NPage", "C-c". tmux sends nothing for "C-BSpace":
  // send the byte 8 with SendBytes for Ctrl-Backspace (the pane's erase character is 127).
  void SendKeys(const std::vector<std::string>& keyNames);
  // Text typed as it stands, every byte a key.
  void SendText(const std::string& text);
  // Raw bytes as the terminal would send them (escape sequences of any terminal).
  void SendBytes(const std::string& bytes);

  // The pane's rows as text, one string a row, trailing blanks dropped.
  std::vector<std::string> Lines() const;
  // The whole pane; with colours, tmux's SGR sequences stay in the text.
  std::string Capture(bool withColours = false) const;

  // Polls the screen until it satisfies the condition; false at the time-out.
  bool WaitUntil(const std::function<bool(const std::string& screen)>& condition,
                 std::chrono::milliseconds timeout = kTmuxTimeout) const;
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = kTmuxTimeout) const;

  // The program's exit status once it has ended; none if it is still running at the time-out.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kTmuxTimeout) const;
  bool Exited() const;
  // What the program wrote on standard error (with stderrToFile).
  std::string Errors() const;

  // The program's process id (it is waited for briefly after the start).
  pid_t ProgramPid() const;
  void Signal(int signalNumber) const;
  // Changes the size of the window, as a user resizing the terminal.
  void Resize(int columns, int rows) const;

  // A tmux format about the pane ("#{cursor_x}", "#{alternate_on}", ...).
  std::string Format(const std::string& format) const;
  bool CursorVisible() const;
  // The cursor's place, 1-based like the PC's rows and columns.
  std::pair<int, int> CursorRowColumn() const;

  // Runs a tmux command on this session's server and returns its output; throws on failure.
  std::string Tmux(const std::vector<std::string>& arguments) const;

 private:
  std::string socket_;
  std::filesystem::path control_;
  bool started_ = false;
};

}  // namespace quirtle::testing

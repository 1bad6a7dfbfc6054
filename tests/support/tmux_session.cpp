/*
 * Drives the program inside a private tmux server by running the tmux command once for each
 * request. The constructor writes a wrapper script and a configuration into a control directory
 * and starts a detached session. From then on, keys and queries go through Tmux() to RunCommand,
 * while the process id and exit status come back as files the wrapper leaves in the control
 * directory. Waiting is done by polling, either of a fresh screen capture or of those files. The
 * destructor stops the server before it deletes the directory.
 */
#include "support/tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quirtle::testing {

namespace {

// At this pace the default time-out of 10 seconds allows at most about 500 checks.
constexpr std::chrono::milliseconds kPollInterval{20};
constexpr const char* kSessionName = "quirtle";

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a command without a shell, tmux's nesting variables removed, and collects its standard
// output; standard error goes to the test's own.
CommandResult RunCommand(const std::vector<std::string>& arguments) {
  int output[2];
  if (::pipe(output) < 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    ::unsetenv("TMUX");
    ::unsetenv("TMUX_PANE");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the arguments by this null pointer. The other entries point into the
    // caller's strings, which the child has in its own copy of memory.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  CommandResult result;
  char buffer[4096];
  // The pipe is read to its end before the child is waited for. The other way round, a child with
  // more output than the pipe holds would block in its write while the parent blocked in waitpid.
  for (;;) {
    const ssize_t count = ::read(output[0], buffer, sizeof buffer);
    if (count > 0) {
      result.output.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A command ended by a signal gives -1, and one that could not be executed gives the 127 from
  // the child's _exit, so a caller testing for 0 sees both as failures.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string UniqueSocket() {
  // The process id separates test programs running at once, and the counter separates sessions
  // within one of them.
  static std::atomic<int> counter{0};
  return "quirtle-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The wrapper records the program's pid (the inner shell's, which the program replaces) and,
// once it has ended, its status; then it keeps the pane open so the screen it left can be read.
std::string WrapperScript(bool stderrToFile) {
  // In the inner shell $0 is the control directory and "$@" the command to run. Both files are
  // written under a .new name and then renamed, so a poller that sees pid or status finds it
  // complete and never reads a half-written number.
  const std::string redirect = stderrToFile ? " 2>\"$control/stderr\"" : "";
  return "#!/bin/sh\n"
         "control=$1\n"
         "shift\n"
         "sh -c 'echo $$ > \"$0/pid.new\" && mv \"$0/pid.new\" \"$0/pid\" && exec \"$@\"' "
         "\"$control\" \"$@\"" +
         redirect +
         "\n"
         "echo $? > \"$control/status.new\" && mv \"$control/status.new\" \"$control/status\"\n"
         "exec sleep 86400\n";
}

template <class Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds timeout) {
  // The condition is tested before the deadline, so it gets at least one try even with a zero
  // time-out. The steady clock keeps the wait independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

bool TmuxAvailable() {
  // A missing tmux shows up as status 127 from the failed execvp.
  return RunCommand({"tmux", "-V"}).status == 0;
}

TmuxSession::TmuxSession(const TmuxOptions& options) : socket_(UniqueSocket()) {
  if (!TmuxAvailable()) {
    throw std::runtime_error(
        "tmux is not installed; the end-to-end tests need it (./test installs it)");
  }
  // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char controlTemplate[] = "/tmp/quirtle-e2e-XXXXXX";
  if (::mkdtemp(controlTemplate) == nullptr) throw std::runtime_error("mkdtemp failed");
  control_ = controlTemplate;
  WriteFile(control_ / "run.sh", WrapperScript(options.stderrToFile));
  // No status line, so the pane is the whole window.
  WriteFile(control_ / "tmux.conf",
            "set -g status off\n"
            "set -g default-terminal \"" +
                options.terminal + "\"\n");

  // A program named in the options wins over the one compiled in as QUIRTLE_BINARY; with neither
  // there is nothing to start.
  std::string program = options.program;
#ifdef QUIRTLE_BINARY
  if (program.empty()) program = QUIRTLE_BINARY;
#endif
  if (program.empty()) throw std::runtime_error("no program to run");
  // The wrapper gets the control directory as its first argument and runs the rest, which begins
  // with env, so that the variables are changed for the program alone. Naming a configuration with
  // -f keeps the user's own tmux settings out of the test.
  std::vector<std::string> command{"tmux",
                                   "-L",
                                   socket_,
                                   "-f",
                                   (control_ / "tmux.conf").string(),
                                   "new-session",
                                   "-d",
                                   "-s",
                                   kSessionName,
                                   "-x",
                                   std::to_string(options.columns),
                                   "-y",
                                   std::to_string(options.rows),
                                   "-c",
                                   options.directory.string(),
                                   "--",
                                   "/bin/sh",
                                   (control_ / "run.sh").string(),
                                   control_.string(),
                                   "env"};
  for (const std::string& name : options.unsetEnvironment) {
    command.push_back("-u");
    command.push_back(name);
  }
  // env applies assignments from left to right, so an LC_ALL in options.environment overrides this
  // one: "LC_ALL=C.UTF-8 LC_ALL=C" leaves C.
  if (!options.locale.empty()) command.push_back("LC_ALL=" + options.locale);
  for (const auto& [name, value] : options.environment) command.push_back(name + "=" + value);
  command.push_back(program);
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  if (RunCommand(command).status != 0) {
    throw std::runtime_error("tmux could not start a session");
  }
  started_ = true;
}

TmuxSession::~TmuxSession() {
  // The wrapper's long sleep would otherwise keep the session alive well after the test.
  if (started_) RunCommand({"tmux", "-L", socket_, "kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(control_, ignored);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command{"tmux", "-L", socket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  CommandResult result = RunCommand(command);
  if (result.status != 0) throw std::runtime_error("tmux " + arguments.front() + " failed");
  return result.output;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keyNames) {
  std::vector<std::string> arguments{"send-keys", "-t", kSessionName};
  arguments.insert(arguments.end(), keyNames.begin(), keyNames.end());
  Tmux(arguments);
}

void TmuxSession::SendText(const std::string& text) {
  // With -l tmux doesn't look up key names, so "Enter" is typed as five letters.
  Tmux({"send-keys", "-t", kSessionName, "-l", text});
}

void TmuxSession::SendBytes(const std::string& bytes) {
  std::vector<std::string> arguments{"send-keys", "-t", kSessionName, "-H"};
  for (const char byte : bytes) {
    char hex[3];
    // The cast stops a negative char from being sign-extended: byte 0xE9 gives "e9", where the
    // plain char could give "ffffffe9", cut to "ff" by the buffer. Escape gives "1b".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments.emplace_back(hex);
  }
  Tmux(arguments);
}

std::string TmuxSession::Capture(bool withColours) const {
  std::vector<std::string> arguments{"capture-pane", "-p", "-t", kSessionName};
  if (withColours) arguments.push_back("-e");
  return Tmux(arguments);
}

std::vector<std::string> TmuxSession::Lines() const {
  std::vector<std::string> lines;
  std::istringstream screen(Capture());
  for (std::string line; std::getline(screen, line);) lines.push_back(line);
  return lines;
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& condition,
                            std::chrono::milliseconds timeout) const {
  // Each try captures the pane anew, so a text that appears and vanishes between two polls can be
  // missed.
  return PollUntil([&] { return condition(Capture()); }, timeout);
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&text](const std::string& screen) { return screen.find(text) != std::string::npos; },
      timeout);
}

bool TmuxSession::Exited() const {
  return std::filesystem::exists(control_ / "status");
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  if (!PollUntil([this] { return Exited(); }, timeout)) return std::nullopt;
  // The number is the shell's $?, so a program killed by a signal usually reads as 128 plus the
  // signal number, 143 for SIGTERM.
  return std::stoi(ReadFile(control_ / "status"));
}

std::string TmuxSession::Errors() const {
  // Without stderrToFile the file doesn't exist and the result is an empty string.
  return ReadFile(control_ / "stderr");
}

pid_t TmuxSession::ProgramPid() const {
  const std::filesystem::path file = control_ / "pid";
  // The detached session is reported as started without waiting for the inner shell to write its
  // pid. That pid stays valid for the program, because the shell and then env replace themselves
  // by exec.
  if (!PollUntil([&file] { return std::filesystem::exists(file); }, kTmuxTimeout)) {
    throw std::runtime_error("the program's pid was never recorded");
  }
  return static_cast<pid_t>(std::stol(ReadFile(file)));
}

void TmuxSession::Signal(int signalNumber) const {
  ::kill(ProgramPid(), signalNumber);
}

void TmuxSession::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

std::string TmuxSession::Format(const std::string& format) const {
  // display-message ends its output with a newline, which has to go before callers compare the
  // value, as CursorVisible does with "1".
  std::string value = Tmux({"display-message", "-p", "-t", kSessionName, format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxSession::CursorVisible() const {
  return Format("#{cursor_flag}") == "1";
}

std::pair<int, int> TmuxSession::CursorRowColumn() const {
  // tmux counts from 0, so cursor_y 4 and cursor_x 9 give row 5, column 10. The two values come
  // from separate queries, so the pair is only sure to belong together while the cursor rests.
  return {std::stoi(Format("#{cursor_y}")) + 1, std::stoi(Format("#{cursor_x}")) + 1};
}

}  // namespace quirtle::testing

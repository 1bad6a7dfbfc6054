#include "platform/output_device.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "platform/failure.h"
#include "platform/host.h"

extern char** environ;

namespace quirtle {

OutputDevice outputDevice;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSerialTimeoutMilliseconds = 1000;
constexpr int kParallelTimeoutMilliseconds = 10000;
// A spooler has the whole job once its input ends; this bounds how long it may take to queue it.
constexpr int kSpoolerExitMilliseconds = 30000;
// For devices that cannot say when they will take bytes again (a FIFO without a reader yet, a
// driver whose poll always answers ready), so waiting on them does not spin.
constexpr auto kRetryPause = std::chrono::milliseconds(10);
constexpr char kEndOfFile = 26;
constexpr std::size_t kHeldBytesLimit = 64 * 1024;

[[noreturn]] void RaiseErrno(int error) {
  throw RuntimeFailure{FailureCodeForErrno(error)};
}

Clock::time_point DeadlineAfter(int milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void CloseDescriptor(int descriptor) {
  // Linux releases the descriptor even when close is interrupted, so it is never retried.
  ::close(descriptor);
}

std::string DefaultFileFor(std::string_view port) {
  std::string name;
  for (char c : port.substr(0, 4)) {
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return name + ".pcl";
}

// Non-blocking, so neither a FIFO without a reader nor a serial line waiting for its carrier
// holds the open, and every later write can be bounded by the time-out.
constexpr int kOpenFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
constexpr int kCreateFlags = kOpenFlags | O_CREAT | O_TRUNC;

// The descriptor, or -1 with errno set.
int OpenFile(const std::string& path, int flags, Clock::time_point readerDeadline) {
  for (;;) {
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor >= 0 || errno != EINTR) {
      // A FIFO refuses a writer until its reader has opened it; the reader may be starting up.
      if (descriptor < 0 && errno == ENXIO && Clock::now() < readerDeadline) {
        std::this_thread::sleep_for(kRetryPause);
        continue;
      }
      return descriptor;
    }
  }
}

// A file of the program's own naming in the current directory: a link planted under that name
// is refused rather than followed.
int OpenDefaultFile(const std::string& name) {
  const int descriptor = OpenFile(name, kCreateFlags | O_NOFOLLOW, Clock::now());
  if (descriptor < 0) RaiseErrno(errno);
  return descriptor;
}

// A path the user named: an existing device or FIFO is opened as it is, never created or
// truncated; anything else becomes a regular file created anew.
int OpenUserPath(const std::string& path, int timeoutMilliseconds) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    int descriptor = -1;
    if (S_ISREG(status.st_mode)) {
      descriptor = OpenFile(path, kCreateFlags, Clock::now());
    } else {
      const Clock::time_point readerDeadline =
          S_ISFIFO(status.st_mode) ? DeadlineAfter(timeoutMilliseconds) : Clock::now();
      descriptor = OpenFile(path, kOpenFlags, readerDeadline);
    }
    if (descriptor < 0) RaiseErrno(errno);
    return descriptor;
  }
  if (errno != ENOENT) RaiseErrno(errno);
  // A device node that is missing is a printer that is not attached, not a file to make.
  if (path.starts_with("/dev/")) throw RuntimeFailure{failure::kDeviceUnavailable};
  const int descriptor = OpenFile(path, kCreateFlags, Clock::now());
  // The file itself would have been created, so what is missing is a directory on the way.
  if (descriptor < 0 && errno == ENOENT) throw RuntimeFailure{failure::kPathNotFound};
  if (descriptor < 0) RaiseErrno(errno);
  return descriptor;
}

std::int16_t LookupFailureCode(int lookupError) {
  switch (lookupError) {
    case EAI_SERVICE:
      return failure::kBadFileName;
    case EAI_MEMORY:
      return failure::kOutOfMemory;
    case EAI_SYSTEM:
      return FailureCodeForErrno(errno);
    default:
      return failure::kDeviceUnavailable;
  }
}

// The pending error of a non-blocking connect once it settles, ETIMEDOUT when it does not
// settle by the deadline.
int AwaitConnection(int descriptor, Clock::time_point deadline) {
  for (;;) {
    pollfd connection{descriptor, POLLOUT, 0};
    const int ready = ::poll(&connection, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
  }
}

// address is HOST:PORT; an IPv6 host is written in brackets.
int ConnectToPrinter(std::string_view address, int timeoutMilliseconds) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) throw RuntimeFailure{failure::kBadFileName};
  std::string host(address.substr(0, colon));
  const std::string port(address.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.empty() || port.empty()) throw RuntimeFailure{failure::kBadFileName};

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) throw RuntimeFailure{LookupFailureCode(lookup)};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

  const Clock::time_point deadline = DeadlineAfter(timeoutMilliseconds);
  std::int16_t failureCode = failure::kDeviceUnavailable;
  for (const addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
    const int descriptor =
        ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                 candidate->ai_protocol);
    if (descriptor < 0) {
      failureCode = FailureCodeForErrno(errno);
      continue;
    }
    int error = 0;
    if (::connect(descriptor, candidate->ai_addr, candidate->ai_addrlen) < 0) error = errno;
    if (error == EINPROGRESS || error == EINTR) error = AwaitConnection(descriptor, deadline);
    if (error == 0) return descriptor;
    CloseDescriptor(descriptor);
    failureCode = FailureCodeForErrno(error);
  }
  throw RuntimeFailure{failureCode};
}

// Starts `lp -d QUEUE -o raw` without a shell and returns the write end of its standard input.
// Its own output goes nowhere: it would land on the screen, and its verdict is its exit status.
int StartSpooler(std::string_view queue, pid_t& spooler) {
  // A queue name that reads as an option would change what the spooler is asked to do.
  if (queue.empty() || queue.front() == '-') throw RuntimeFailure{failure::kBadFileName};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) < 0) RaiseErrno(errno);
  const int readEnd = ends[0];
  const int writeEnd = ends[1];
  const int flags = ::fcntl(writeEnd, F_GETFL);
  if (flags < 0 || ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) < 0) {
    const int error = errno;
    CloseDescriptor(readEnd);
    CloseDescriptor(writeEnd);
    RaiseErrno(error);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = ::posix_spawn_file_actions_init(&actions);
  if (error == 0) {
    error = ::posix_spawnattr_init(&attributes);
    if (error != 0) ::posix_spawn_file_actions_destroy(&actions);
  }
  if (error != 0) {
    CloseDescriptor(readEnd);
    CloseDescriptor(writeEnd);
    RaiseErrno(error);
  }
  ::posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The spooler starts with ordinary signal handling whatever this process has blocked.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::posix_spawnattr_setsigmask(&attributes, &noSignals);
  ::posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string program = "lp";
  std::string destinationOption = "-d";
  std::string destination(queue);
  std::string modeOption = "-o";
  std::string mode = "raw";
  char* arguments[] = {program.data(),     destinationOption.data(),
                       destination.data(), modeOption.data(),
                       mode.data(),        nullptr};
  error = ::posix_spawnp(&spooler, program.c_str(), &actions, &attributes, arguments, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  CloseDescriptor(readEnd);
  if (error != 0) {
    CloseDescriptor(writeEnd);
    throw RuntimeFailure{error == ENOENT ? failure::kDeviceUnavailable
                                         : FailureCodeForErrno(error)};
  }
  return writeEnd;
}

// Reaps the spooler and judges its exit: anything but a clean exit 0 means the job may not
// have been queued.
std::int16_t AwaitSpooler(pid_t spooler) {
  const Clock::time_point deadline = DeadlineAfter(kSpoolerExitMilliseconds);
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(spooler, &status, WNOHANG);
    if (ended == spooler) break;
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0) return failure::kDeviceIoError;
    if (Clock::now() >= deadline) {
      ::kill(spooler, SIGKILL);
      while (::waitpid(spooler, &status, 0) < 0 && errno == EINTR) {
      }
      return failure::kDeviceTimeout;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return failure::kDeviceIoError;
}

void ConfigureSerialLine(int descriptor) {
  termios line{};
  if (::tcgetattr(descriptor, &line) < 0) RaiseErrno(errno);
  // The channel composes every byte itself, carriage returns and line feeds included.
  ::cfmakeraw(&line);
  line.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  line.c_cflag |= CS8 | CRTSCTS | CLOCAL;
  if (::cfsetospeed(&line, B9600) < 0 || ::cfsetispeed(&line, B9600) < 0) RaiseErrno(errno);
  if (::tcsetattr(descriptor, TCSANOW, &line) < 0) RaiseErrno(errno);
}

OutputDeviceKind KindOf(int descriptor) {
  struct stat status;
  if (::fstat(descriptor, &status) < 0) RaiseErrno(errno);
  if (S_ISFIFO(status.st_mode)) return OutputDeviceKind::kPipe;
  if (S_ISCHR(status.st_mode)) return OutputDeviceKind::kCharacterDevice;
  if (S_ISSOCK(status.st_mode)) return OutputDeviceKind::kSocket;
  return OutputDeviceKind::kFile;
}

// A reader that has gone away must cost the print a failure code, not the program its life;
// the signal is held back only for this write so that nothing else changes for the process
// or the programs it starts.
ssize_t WriteToPipe(int descriptor, std::string_view bytes) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previousMask;
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
  sigset_t pending;
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
  const int error = errno;
  if (written < 0 && error == EPIPE && !pendingBefore) {
    const timespec noWait{};
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = error;
  return written;
}

ssize_t WriteSome(const OutputDevice& device, std::string_view bytes) {
  switch (device.kind) {
    case OutputDeviceKind::kSocket:
      return ::send(device.descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    case OutputDeviceKind::kPipe:
      return WriteToPipe(device.descriptor, bytes);
    case OutputDeviceKind::kFile:
    case OutputDeviceKind::kCharacterDevice:
      break;
  }
  return ::write(device.descriptor, bytes.data(), bytes.size());
}

void SendAll(const OutputDevice& device, std::string_view bytes) {
  Clock::time_point deadline = DeadlineAfter(device.writeTimeoutMilliseconds);
  bool refusedAfterReady = false;
  while (!bytes.empty()) {
    const ssize_t written = WriteSome(device, bytes);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      deadline = DeadlineAfter(device.writeTimeoutMilliseconds);
      refusedAfterReady = false;
      continue;
    }
    // A signal cuts a write or a wait short; a request to end the program must not wait for
    // a printer that has stopped taking bytes.
    if (written < 0 && errno == EINTR) {
      HostPresent();
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) RaiseErrno(errno);
    if (refusedAfterReady) std::this_thread::sleep_for(kRetryPause);
    const int left = MillisecondsUntil(deadline);
    if (left == 0) throw RuntimeFailure{failure::kDeviceTimeout};
    pollfd writable{device.descriptor, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, left);
    if (ready < 0 && errno != EINTR) RaiseErrno(errno);
    if (ready < 0) HostPresent();
    // An error or hang-up shows up in the next write's errno.
    refusedAfterReady = ready > 0;
  }
}

// Lets a network printer take the rest of the job before the connection goes: the end of the
// data is announced, and whatever the printer sends back is read so that closing does not
// reset the connection under bytes still on their way. A printer that never answers is left
// after the time-out.
void FinishConnection(const OutputDevice& device) {
  if (::shutdown(device.descriptor, SHUT_WR) < 0) return;
  const Clock::time_point deadline = DeadlineAfter(device.writeTimeoutMilliseconds);
  char discarded[512];
  for (;;) {
    pollfd readable{device.descriptor, POLLIN, 0};
    const int ready = ::poll(&readable, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t received = ::recv(device.descriptor, discarded, sizeof discarded, 0);
    if (received == 0) return;
    if (received < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return;
  }
}

}  // namespace

void OpenOutputDevice(std::string_view portSetting) {
  CloseOutputDevice();
  const std::string_view port = portSetting.substr(0, 5);
  if (port != "LPT1:" && port != "LPT2:" && port != "COM1:" && port != "COM2:") {
    throw RuntimeFailure{failure::kBadFileName};
  }
  OutputDevice opened;
  opened.serialPort = port.starts_with("COM");
  opened.writeTimeoutMilliseconds =
      opened.serialPort ? kSerialTimeoutMilliseconds : kParallelTimeoutMilliseconds;

  const std::string variable = "QUIRTLE_" + std::string(port.substr(0, 4));
  const char* setting = std::getenv(variable.c_str());
  const std::string_view target = setting ? setting : "";
  if (target.empty()) {
    opened.descriptor = OpenDefaultFile(DefaultFileFor(port));
  } else if (target.starts_with("tcp:")) {
    opened.descriptor = ConnectToPrinter(target.substr(4), opened.writeTimeoutMilliseconds);
  } else if (target.starts_with("lp:")) {
    opened.descriptor = StartSpooler(target.substr(3), opened.spooler);
  } else {
    opened.descriptor = OpenUserPath(std::string(target), opened.writeTimeoutMilliseconds);
  }

  try {
    opened.kind = KindOf(opened.descriptor);
    if (opened.serialPort && ::isatty(opened.descriptor)) ConfigureSerialLine(opened.descriptor);
  } catch (const RuntimeFailure&) {
    // A spooler that saw its input end would queue an empty job.
    if (opened.spooler > 0) ::kill(opened.spooler, SIGKILL);
    CloseDescriptor(opened.descriptor);
    if (opened.spooler > 0) AwaitSpooler(opened.spooler);
    throw;
  }
  outputDevice = opened;
}

void WriteOutputDevice(std::string_view bytes) {
  if (outputDevice.descriptor < 0) throw RuntimeFailure{failure::kBadFileNumber};
  if (const std::int16_t injected = HostInjectedDeviceFailure()) throw RuntimeFailure{injected};
  if (outputDevice.kind == OutputDeviceKind::kFile && !outputDevice.serialPort) {
    outputDevice.held += bytes;
    if (outputDevice.held.size() < kHeldBytesLimit) return;
    const std::string held = std::exchange(outputDevice.held, {});
    SendAll(outputDevice, held);
    return;
  }
  SendAll(outputDevice, bytes);
}

void CloseOutputDevice() {
  if (outputDevice.descriptor < 0) return;
  const OutputDevice closing = outputDevice;
  outputDevice = OutputDevice{};
  std::int16_t failureCode = 0;
  try {
    SendAll(closing, closing.held);
  } catch (const RuntimeFailure& failed) {
    failureCode = failed.code;
  }
  if (closing.serialPort && failureCode == 0) {
    try {
      SendAll(closing, std::string_view(&kEndOfFile, 1));
    } catch (const RuntimeFailure& failed) {
      failureCode = failed.code;
    }
  }
  if (closing.kind == OutputDeviceKind::kSocket && failureCode == 0) FinishConnection(closing);
  if (::close(closing.descriptor) < 0 && errno != EINTR && failureCode == 0) {
    failureCode = FailureCodeForErrno(errno);
  }
  if (closing.spooler > 0) {
    const std::int16_t spoolerFailure = AwaitSpooler(closing.spooler);
    if (failureCode == 0) failureCode = spoolerFailure;
  }
  if (failureCode != 0) throw RuntimeFailure{failureCode};
}

bool OutputDeviceOpen() {
  return outputDevice.descriptor >= 0;
}

}  // namespace quirtle

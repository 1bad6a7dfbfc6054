/*
 * Runs each kind of port target (file, terminal, TCP, spooler, FIFO) against a real counterpart
 * and checks both the bytes that arrive and the failure code raised. Most tests point an
 * environment variable at a target, then open, write and close. The device is one global shared by
 * the tests, so the fixture closes it and restores the environment after each. Where the other end
 * has to read during a write, a thread or child process does it.
 */
#include "platform/output_device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/script_host.h"
#include "support/local_socket.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

// PATH has to stay at index 4: InstallSpooler reads its original value as saved_[4], and SetUp
// clears the others but not this one.
constexpr std::array<const char*, 5> kVariables = {"QUIRTLE_LPT1", "QUIRTLE_LPT2", "QUIRTLE_COM1",
                                                   "QUIRTLE_COM2", "PATH"};
const std::string kCom1 = "COM1:9600,n,8,1,asc,lf,tb1024";
const std::string kCom2 = "COM2:9600,n,8,1,asc,lf,tb1024";

// The failure code an operation raises, 0 when it succeeds.
std::int16_t FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RuntimeFailure& failed) {
    return failed.code;
  }
  return 0;
}

// Byte i is (i * 7 + i / 251) modulo 256. The division breaks the 256-byte cycle: byte 0 is 0 but
// byte 256 is 1793 % 256 = 1, so losing a 256-byte block changes what follows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// Each test starts with every port at its default target and no injected failures, and leaves
// the environment and the device as it found them.
class OutputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScriptHost();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // Copied at once, since later setenv and unsetenv calls may invalidate the pointer; nullopt
      // keeps an unset variable apart from an empty one.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      if (std::string_view(name) != "PATH") ::unsetenv(name);
    }
  }

  void TearDown() override {
    // Comes first, while the temporary directory still exists: a test stopped by an ASSERT can
    // leave the device open. FailureOf drops a close failure so that the environment is still
    // restored.
    FailureOf(CloseOutputDevice);
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kVariables[i]);
      }
    }
  }

  static void SetTarget(const char* variable, const std::string& value) {
    ::setenv(variable, value.c_str(), 1);
  }

  // Writes an executable stand-in for the spooler into bin/ and puts bin/ first on PATH.
  void InstallSpooler(const std::string& body) const {
    // An existing directory is no error here, so a test may call this once per case. The new PATH
    // is built from the saved one, so repeated calls do not stack up bin/ entries and the script
    // still finds cat.
    std::filesystem::create_directory(directory.path() / "bin");
    directory.Write("bin/lp", "#!/bin/sh\n" + body);
    std::filesystem::permissions(directory.path() / "bin/lp", std::filesystem::perms::owner_all);
    ::setenv("PATH",
             ((directory.path() / "bin").string() + ":" + saved_[4].value_or("/bin")).c_str(), 1);
  }

  TempDirectory directory;

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(OutputDeviceTest, DefaultTargetIsTheFileOfThePortRecreatedAtEachOpen) {
  struct Case {
    std::string port;
    std::string file;
    std::string afterClose;
  };
  const Case cases[] = {
      {"LPT1:", "lpt1.pcl", ""},
      {"LPT2:", "lpt2.pcl", ""},
      {kCom1, "com1.pcl", "\x1a"},
      {kCom2, "com2.pcl", "\x1a"},
  };
  // The escape and the E are separate literals because E is a hex digit and would be read as part
  // of \x1b. The zero byte is appended as a string of length 1, since a literal would be cut off
  // at it.
  const std::string job = std::string(
                              "\x1b"
                              "E") +
                          "first line\r\n" + std::string(1, '\0');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    TempDirectory fresh;
    fresh.Write(c.file, "an older and much longer print that must not survive\r\n");
    ASSERT_EQ(0, FailureOf([&] { OpenOutputDevice(c.port); }));
    WriteOutputDevice(job);
    CloseOutputDevice();
    EXPECT_EQ(job + c.afterClose, fresh.Read(c.file));
    EXPECT_EQ(std::vector<std::string>{c.file}, fresh.Entries());
  }
}

TEST_F(OutputDeviceTest, DefaultFileThatIsALinkIsNotFollowed) {
  directory.Write("precious.txt", "keep me");
  std::filesystem::create_symlink("precious.txt", directory.path() / "lpt1.pcl");
  EXPECT_EQ(failure::kPathFileAccessError, FailureOf([] { OpenOutputDevice("LPT1:"); }));
  EXPECT_FALSE(OutputDeviceOpen());
  EXPECT_EQ("keep me", directory.Read("precious.txt"));
}

TEST_F(OutputDeviceTest, PathTargetIsCreatedAnewAndALinkTheUserNamedIsFollowed) {
  std::filesystem::create_directory(directory.path() / "spool");
  directory.Write("spool/job.prn", "stale bytes from before");
  std::filesystem::create_symlink(directory.path() / "spool/job.prn", directory.path() / "printer");
  for (const std::string& path : {(directory.path() / "spool/job.prn").string(),
                                  std::string("printer"), std::string("spool/new.prn")}) {
    SCOPED_TRACE(path);
    SetTarget("QUIRTLE_LPT2", path);
    OpenOutputDevice("LPT2:");
    WriteOutputDevice("page\r\n");
    CloseOutputDevice();
    EXPECT_EQ("page\r\n", directory.Read(path));
  }
  EXPECT_FALSE(directory.Exists("lpt2.pcl"));
}

TEST_F(OutputDeviceTest, TargetsThatCannotBeOpenedRaiseTheirFailure) {
  directory.Write("plain", "");
  struct Case {
    std::string target;
    std::int16_t code;
  };
  // The last four are refused for their form: an empty queue name, one that lp would read as an
  // option, an address without a port and one without a host.
  const Case cases[] = {
      {"no-such-directory/out.pcl", failure::kPathNotFound},
      {"plain/out.pcl", failure::kPathNotFound},
      {".", failure::kPathFileAccessError},
      // Never made as a file, even with the rights to make it.
      {"/dev/quirtle-printer-not-attached", failure::kDeviceUnavailable},
      {"lp:", failure::kBadFileName},
      {"lp:-oraw", failure::kBadFileName},
      {"tcp:127.0.0.1", failure::kBadFileName},
      {"tcp::9100", failure::kBadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    SetTarget("QUIRTLE_COM2", c.target);
    EXPECT_EQ(c.code, FailureOf([] { OpenOutputDevice(kCom2); }));
    EXPECT_FALSE(OutputDeviceOpen());
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/quirtle-printer-not-attached"));
}

TEST_F(OutputDeviceTest, DirectoryWithoutWritePermissionIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  std::filesystem::create_directory(directory.path() / "locked");
  std::filesystem::permissions(directory.path() / "locked", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
  SetTarget("QUIRTLE_LPT1", "locked/out.pcl");
  EXPECT_EQ(failure::kPermissionDenied, FailureOf([] { OpenOutputDevice("LPT1:"); }));
}

TEST_F(OutputDeviceTest, InjectedFailureStopsTheWriteBeforeAnyByteIsSent) {
  // One queued code serves one write: the first takes it and fails, the second finds the queue
  // empty and goes through, so the file holds only the second text.
  scriptHost.deviceFailures = {failure::kDeviceTimeout};
  OpenOutputDevice("LPT1:");
  EXPECT_EQ(failure::kDeviceTimeout, FailureOf([] { WriteOutputDevice("lost"); }));
  WriteOutputDevice("sent");
  CloseOutputDevice();
  EXPECT_EQ("sent", directory.Read("lpt1.pcl"));
}

TEST_F(OutputDeviceTest, SerialTerminalIsSetUpRawAt9600EightNoneOne) {
  const int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || ::grantpt(controller) < 0 || ::unlockpt(controller) < 0) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const std::string line = ::ptsname(controller);
  SetTarget("QUIRTLE_COM1", line);
  OpenOutputDevice(kCom1);

  termios settings{};
  ASSERT_EQ(0, ::tcgetattr(outputDevice.descriptor, &settings));
  EXPECT_EQ(B9600, ::cfgetospeed(&settings));
  EXPECT_EQ(CS8, settings.c_cflag & CSIZE);
  EXPECT_EQ(0u, settings.c_cflag & (PARENB | CSTOPB));
  EXPECT_EQ(static_cast<tcflag_t>(CRTSCTS | CLOCAL), settings.c_cflag & (CRTSCTS | CLOCAL));
  EXPECT_EQ(0u, settings.c_oflag & OPOST);

  // Bytes leave exactly as composed: no second carriage return before the line feed.
  WriteOutputDevice("A\r\nB\n");
  CloseOutputDevice();
  std::string received;
  char buffer[64];
  // Counts to 6 (five bytes written plus the 0x1a from the close) instead of reading to the end,
  // because a pseudo-terminal whose other side is closed can report an error in place of end of
  // file.
  while (received.size() < 6) {
    pollfd readable{controller, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&readable, 1, 5000));
    const ssize_t got = ::read(controller, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    received.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ("A\r\nB\n\x1a", received);
  ::close(controller);
}

TEST_F(OutputDeviceTest, NetworkPrinterReceivesTheExactBytes) {
  struct Case {
    std::string port;
    std::string afterClose;
  };
  const Case cases[] = {{"LPT1:", ""}, {kCom2, "\x1a"}};
  // Far more than the socket buffers hold, so writes are partial and wait for the reader.
  const std::string job = Pattern(3 << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    LocalSocket listener;
    std::string received;
    // Reads on its own thread: the write fills the socket buffers and can finish only as they are
    // drained. The received string belongs to this thread until the join.
    std::thread printer([&] {
      const int connection = listener.Accept();
      received = ReadToEnd(connection);
      ::close(connection);
    });
    SetTarget(c.port == "LPT1:" ? "QUIRTLE_LPT1" : "QUIRTLE_COM2", listener.Target());
    // Failures are caught here and checked after the join, because leaving the scope with the
    // thread still joinable would end the process.
    const std::int16_t failed = FailureOf([&] {
      OpenOutputDevice(c.port);
      WriteOutputDevice(job.substr(0, 1000));
      WriteOutputDevice(job.substr(1000));
      CloseOutputDevice();
    });
    // Wakes an Accept that would otherwise wait for a connection that never came, so the join
    // returns.
    if (failed != 0) ::shutdown(listener.descriptor, SHUT_RDWR);
    printer.join();
    ASSERT_EQ(0, failed);
    EXPECT_TRUE(received == job + c.afterClose) << received.size() << " bytes arrived";
  }
}

TEST_F(OutputDeviceTest, NetworkPrinterThatRefusesIsUnavailable) {
  const LocalSocket notListening(false);
  SetTarget("QUIRTLE_LPT1", notListening.Target());
  EXPECT_EQ(failure::kDeviceUnavailable, FailureOf([] { OpenOutputDevice("LPT1:"); }));
  EXPECT_FALSE(OutputDeviceOpen());
}

TEST_F(OutputDeviceTest, NetworkPrinterThatStopsReadingTimesOutKeepingWhatWasSent) {
  const LocalSocket listener(true, 4096);
  SetTarget("QUIRTLE_LPT1", listener.Target());
  OpenOutputDevice("LPT1:");
  const int connection = listener.Accept();
  ASSERT_GE(connection, 0);
  // Keeps the amount the kernel can absorb far below the 8 MiB job; with nobody reading, the write
  // has to stall.
  const int sendBuffer = 4096;
  ::setsockopt(outputDevice.descriptor, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  // Set after the open, which puts in the port's own 10 s; 200 ms keeps the test short.
  outputDevice.writeTimeoutMilliseconds = 200;

  const std::string job = Pattern(8 << 20);
  EXPECT_EQ(failure::kDeviceTimeout, FailureOf([&] { WriteOutputDevice(job); }));
  // Closing before reading gives ReadToEnd its end of stream; the data already queued is still
  // delivered.
  CloseOutputDevice();
  const std::string received = ReadToEnd(connection);
  ::close(connection);
  EXPECT_FALSE(received.empty());
  EXPECT_LT(received.size(), job.size());
  EXPECT_TRUE(job.starts_with(received));
}

TEST_F(OutputDeviceTest, NetworkPrinterThatHangsUpMidPrintIsADeviceFault) {
  const LocalSocket listener;
  SetTarget("QUIRTLE_COM1", listener.Target());
  OpenOutputDevice(kCom1);
  const int connection = listener.Accept();
  WriteOutputDevice("first line\r\n");
  char one;
  // Waits until the text has arrived, then takes 1 of its 12 bytes, leaving data behind for the
  // close below.
  ASSERT_EQ(1, ::read(connection, &one, 1));
  // Leaving bytes unread makes the close a reset, as a printer that gives up does.
  ::close(connection);
  // The reset has to reach this end first; a write before that could be accepted into the send
  // buffer and succeed.
  pollfd hungUp{outputDevice.descriptor, POLLIN, 0};
  ASSERT_EQ(1, ::poll(&hungUp, 1, 5000));

  EXPECT_EQ(failure::kDeviceFault, FailureOf([] { WriteOutputDevice("second line\r\n"); }));
  // The end-of-file byte is the write after the reset, the one that meets a broken pipe.
  EXPECT_EQ(failure::kDeviceFault, FailureOf(CloseOutputDevice));
  EXPECT_FALSE(OutputDeviceOpen());
}

TEST_F(OutputDeviceTest, SpoolerIsGivenTheQueueAsOneArgumentAndTheBytesOnItsInput) {
  const std::string record = directory.path().string();
  // Each argument goes on its own line, so a queue name split at a space or semicolon would give
  // more lines. The cat runs until the pipe closes, which happens in CloseOutputDevice.
  InstallSpooler("for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" + record +
                 "/arguments'\ncat > '" + record + "/input'\n");
  SetTarget("QUIRTLE_COM1", "lp:Back Office;touch injected");
  // More than a pipe holds, so the spooler has to read while the job is being written.
  const std::string job = Pattern(300000);
  OpenOutputDevice(kCom1);
  WriteOutputDevice(job);
  // Waits for the spooler to exit, so both recorded files are complete before they are read.
  CloseOutputDevice();
  EXPECT_EQ("-d\nBack Office;touch injected\n-o\nraw\n", directory.Read("arguments"));
  EXPECT_TRUE(directory.Read("input") == job + "\x1a");
  EXPECT_FALSE(directory.Exists("injected"));
}

TEST_F(OutputDeviceTest, SpoolerThatFailsIsReportedAndReaped) {
  struct Case {
    const char* name;
    std::string body;
    std::int16_t writeFailure;
    std::int16_t closeFailure;
  };
  // A spooler that drains its input lets the write succeed, so its bad exit or death by signal
  // shows at the close. One that exits early fails the write and then the close as well.
  const Case cases[] = {
      {"exits 1 after reading", "cat > /dev/null\nexit 1\n", 0, failure::kDeviceIoError},
      {"killed after reading", "cat > /dev/null\nkill -9 $$\n", 0, failure::kDeviceIoError},
      // The job is bigger than a pipe holds, so the write meets the closed pipe.
      {"exits at once", "exit 3\n", failure::kDeviceFault, failure::kDeviceIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallSpooler(c.body);
    SetTarget("QUIRTLE_LPT1", "lp:office");
    OpenOutputDevice("LPT1:");
    const pid_t spooler = outputDevice.spooler;
    EXPECT_EQ(c.writeFailure, FailureOf([] { WriteOutputDevice(Pattern(1 << 20)); }));
    EXPECT_EQ(c.closeFailure, FailureOf(CloseOutputDevice));
    EXPECT_FALSE(OutputDeviceOpen());
    EXPECT_EQ(0, FailureOf(CloseOutputDevice));
    // An unreaped child would be returned here as its pid, or as 0 while still running; -1 with
    // ECHILD means the close already collected it.
    EXPECT_EQ(-1, ::waitpid(spooler, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
  }
}

TEST_F(OutputDeviceTest, SpoolerThatIsNotInstalledIsUnavailable) {
  std::filesystem::create_directory(directory.path() / "empty-bin");
  ::setenv("PATH", (directory.path() / "empty-bin").c_str(), 1);
  SetTarget("QUIRTLE_LPT2", "lp:office");
  EXPECT_EQ(failure::kDeviceUnavailable, FailureOf([] { OpenOutputDevice("LPT2:"); }));
}

TEST_F(OutputDeviceTest, FifoTargetFeedsItsReaderAndWaitsOnlySoLongForOne) {
  ASSERT_EQ(0, ::mkfifo("printer-fifo", 0600));
  SetTarget("QUIRTLE_COM2", (directory.path() / "printer-fifo").string());
  std::string received;
  // Opening a FIFO for reading blocks until a writer appears, and a non-blocking open for writing
  // fails until a reader does, so the two ends need separate threads and either may come first.
  std::thread reader([&] {
    const int descriptor = ::open("printer-fifo", O_RDONLY | O_CLOEXEC);
    received = ReadToEnd(descriptor);
    ::close(descriptor);
  });
  const std::string job = Pattern(200000);
  const std::int16_t failed = FailureOf([&] {
    OpenOutputDevice(kCom2);
    WriteOutputDevice(job);
    CloseOutputDevice();
  });
  if (failed != 0) {
    // Lets the reader's open return so the thread can end.
    ::close(::open("printer-fifo", O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  }
  reader.join();
  ASSERT_EQ(0, failed);
  EXPECT_TRUE(received == job + "\x1a") << received.size() << " bytes arrived";

  // With nobody to read, the port gives up after its time-out instead of hanging.
  EXPECT_EQ(failure::kDeviceUnavailable, FailureOf([] { OpenOutputDevice(kCom2); }));
}

}  // namespace
}  // namespace quirtle::testing

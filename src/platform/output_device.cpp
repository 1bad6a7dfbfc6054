#include "platform/output_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/host.h"

namespace quirtle {

OutputDevice outputDevice;

namespace {

std::string DefaultFileFor(std::string_view port) {
  std::string name;
  for (char c : port.substr(0, 4)) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name + ".pcl";
}

}  // namespace

void OpenOutputDevice(std::string_view deviceSpecification) {
  CloseOutputDevice();
  const std::string_view port = deviceSpecification.substr(0, 5);
  if (port != "LPT1:" && port != "LPT2:" && port != "COM1:" && port != "COM2:") {
    throw RuntimeFailure{failure::kBadFileName};
  }
  const std::string variable = "QUIRTLE_" + std::string(port.substr(0, 4));
  const char* target = std::getenv(variable.c_str());
  const std::string path = (target && *target) ? target : DefaultFileFor(port);
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
  outputDevice = OutputDevice{};
  outputDevice.descriptor = descriptor;
  outputDevice.serialPort = port.substr(0, 3) == "COM";
}

void WriteOutputDevice(std::string_view bytes) {
  if (outputDevice.descriptor < 0) throw RuntimeFailure{failure::kBadFileNumber};
  if (const std::int16_t injected = HostInjectedDeviceFailure()) throw RuntimeFailure{injected};
  while (!bytes.empty()) {
    const ssize_t written = ::write(outputDevice.descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw RuntimeFailure{FailureCodeForErrno(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void CloseOutputDevice() {
  if (outputDevice.descriptor < 0) return;
  const OutputDevice closing = outputDevice;
  outputDevice = OutputDevice{};
  if (closing.serialPort) {
    const char endOfFile = 26;
    if (::write(closing.descriptor, &endOfFile, 1) < 0) {
      ::close(closing.descriptor);
      throw RuntimeFailure{FailureCodeForErrno(errno)};
    }
  }
  if (::close(closing.descriptor) < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
}

bool OutputDeviceOpen() { return outputDevice.descriptor >= 0; }

}  // namespace quirtle

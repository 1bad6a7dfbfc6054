#pragma once
// A TCP socket on 127.0.0.1 at a port of the system's choosing, standing in for a network
// printer that listens, refuses connections or stops reading.
#include <string>

namespace quirtle::testing {

struct LocalSocket {
  int descriptor = -1;
  int port = 0;

  // Not listening, the port refuses connections; a small receive buffer makes a printer that
  // stops reading fill up soon.
  explicit LocalSocket(bool listening = true, int receiveBuffer = 0);
  ~LocalSocket();
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;

  // The port setting that names this socket.
  std::string Target() const;
  int Accept() const;
};

// Everything that arrives on a descriptor until its writer is gone.
std::string ReadToEnd(int descriptor);

}  // namespace quirtle::testing

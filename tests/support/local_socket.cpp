/*
 * Binds a loopback TCP socket to a free port, so that a test can pass Target() to the code that
 * prints, take the connection with Accept() and drain it with ReadToEnd().
 */
#include "support/local_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quirtle::testing {

LocalSocket::LocalSocket(bool listening, int receiveBuffer) {
  descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before listen, since accepted connections inherit the listener's buffer size.
  if (receiveBuffer > 0) {
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The zeroed address asked for port 0; getsockname tells which port the kernel picked.
  socklen_t length = sizeof address;
  ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  if (listening) ::listen(descriptor, 1);
}

LocalSocket::~LocalSocket() {
  ::close(descriptor);
}

std::string LocalSocket::Target() const {
  return "tcp:127.0.0.1:" + std::to_string(port);
}

int LocalSocket::Accept() const {
  return ::accept4(descriptor, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string ReadToEnd(int descriptor) {
  std::string received;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    // An interrupted read is retried; end of stream or another error returns what has arrived.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return received;
    received.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace quirtle::testing

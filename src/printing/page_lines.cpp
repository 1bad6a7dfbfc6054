/*
 * Loads a page file into memory, cleans it once, and then hands out its lines as views into that
 * buffer, moving a saved position past each line end. OpenPageLines must come before NextPageLine,
 * and reopening ends the life of earlier views.
 */
#include "printing/page_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "pages/page_file.h"
#include "platform/failure.h"

namespace quirtle {

namespace {

constexpr char kEndOfFile = 26;

void ReadWhole(int descriptor, std::string& bytes) {
  std::array<char, kPageFileBytes> buffer;
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
    if (got == 0) return;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

void OpenPageLines(PageLines& lines, int page) {
  // Emptied before the open, so after a failed open no old page text can be read.
  lines.bytes.clear();
  lines.position = 0;
  const std::string name = PageFileName(page);
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
  // The failure code is taken from errno before the close, which could change it.
  try {
    ReadWhole(descriptor, lines.bytes);
  } catch (const RuntimeFailure&) {
    ::close(descriptor);
    throw;
  }
  ::close(descriptor);
  const std::size_t end = lines.bytes.find(kEndOfFile);
  if (end != std::string::npos) lines.bytes.resize(end);
  std::erase(lines.bytes, '\0');
}

std::string_view NextPageLine(PageLines& lines) {
  const std::string_view bytes = lines.bytes;
  if (lines.position >= bytes.size()) throw RuntimeFailure{failure::kInputPastEnd};
  const std::size_t begin = lines.position;
  std::size_t end = bytes.find('\r', begin);
  // A last line without a carriage return still counts; "ab\rcd" gives "ab", "cd", then failure
  // 62.
  if (end == std::string_view::npos) {
    lines.position = bytes.size();
    return bytes.substr(begin);
  }
  lines.position = end + 1;
  // In "ab\r\ncd" the position goes from 3 to 4; a line feed elsewhere stays in the text.
  if (lines.position < bytes.size() && bytes[lines.position] == '\n') ++lines.position;
  return bytes.substr(begin, end - begin);
}

}  // namespace quirtle

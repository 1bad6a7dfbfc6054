#include "pages/document_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace quirtle {

DocumentReader documentReader;

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kEndOfFile = 26;

// Searched in windows, so that a line ending shortly after the kept columns costs a short search
// for each stop byte rather than one through the whole rest of the buffer.
constexpr std::size_t kStopSearchWindow = 4096;

// Brings in the next part of the document; false at its physical end.
bool Refill() {
  for (;;) {
    const ssize_t got = ::read(documentReader.descriptor, documentReader.buffer.data(),
                               documentReader.buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw RuntimeFailure{FailureCodeForErrno(errno)};
    }
    documentReader.position = 0;
    documentReader.filled = static_cast<std::size_t>(got);
    return got > 0;
  }
}

// Characters that would move the writing position or clear the screen instead of showing.
bool ScreenActsOn(unsigned char character) {
  return character == kLineFeed || character == 11 || character == kFormFeed ||
         character == kCarriageReturn || (character >= 28 && character <= 31);
}

void AddToLayout(DocumentLine& line, unsigned char character) {
  if (character == kFormFeed) line.hasFormFeed = true;
  if (line.shown.size() >= kShownColumns) return;
  if (character == kBell) {
    ++line.bells;
    return;
  }
  if (character == kTab) {
    do {
      line.shown += ' ';
    } while (line.shown.size() % 8 != 0);
    return;
  }
  line.shown += ScreenActsOn(character) ? ' ' : static_cast<char>(character);
}

// Offset of the first byte that can end a line, or of the first form feed when formFeedToo;
// length when there is none. Once a line's kept columns are full, nothing else in it matters.
std::size_t FindLineStop(const char* begin, std::size_t length, bool formFeedToo) {
  for (std::size_t offset = 0; offset < length; offset += kStopSearchWindow) {
    const char* window = begin + offset;
    const std::size_t windowLength = std::min(kStopSearchWindow, length - offset);
    std::size_t reach = windowLength;
    for (const unsigned char stop : {kCarriageReturn, kLineFeed, kEndOfFile, kFormFeed}) {
      if (stop == kFormFeed && !formFeedToo) continue;
      if (const void* hit = std::memchr(window, stop, reach)) {
        reach = static_cast<std::size_t>(static_cast<const char*>(hit) - window);
      }
    }
    if (reach < windowLength) return offset + reach;
  }
  return length;
}

// Length of the run of bytes from 32 up, which show as themselves; most of a document is such
// runs, and taking them whole keeps reading at the speed of copying.
std::size_t PlainRun(const char* begin, std::size_t length) {
  std::size_t run = 0;
  while (run < length && static_cast<unsigned char>(begin[run]) >= 32) ++run;
  return run;
}

}  // namespace

void OpenDocument(const std::string& path) {
  CloseDocument();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
  documentReader.descriptor = descriptor;
}

bool ReadDocumentLine(DocumentLine& line) {
  DocumentReader& reader = documentReader;
  line.shown.clear();
  line.bells = 0;
  line.hasFormFeed = false;
  // A line exists once any byte of it, its ending included, has been met.
  bool started = false;
  for (;;) {
    if (reader.ended) return started;
    if (reader.position == reader.filled) {
      if (reader.descriptor < 0 || !Refill()) {
        reader.ended = true;
        continue;
      }
    }
    if (line.shown.size() >= kShownColumns) {
      reader.position += FindLineStop(reader.buffer.data() + reader.position,
                                      reader.filled - reader.position, !line.hasFormFeed);
      if (reader.position == reader.filled) continue;
    }
    if (!reader.skipLineFeed) {
      const std::size_t plain =
          PlainRun(reader.buffer.data() + reader.position,
                   std::min(reader.filled - reader.position,
                            static_cast<std::size_t>(kShownColumns) - line.shown.size()));
      if (plain > 0) {
        line.shown.append(reader.buffer.data() + reader.position, plain);
        reader.position += plain;
        started = true;
        continue;
      }
    }
    const auto character = static_cast<unsigned char>(reader.buffer[reader.position++]);
    if (character == 0) {
      // Runs of code 0 (a file with holes) are passed over whole.
      while (reader.position < reader.filled && reader.buffer[reader.position] == 0) {
        ++reader.position;
      }
      continue;
    }
    if (reader.skipLineFeed) {
      reader.skipLineFeed = false;
      if (character == kLineFeed) continue;
    }
    if (character == kEndOfFile) {
      reader.ended = true;
      continue;
    }
    if (character == kCarriageReturn) {
      reader.skipLineFeed = true;
      return true;
    }
    // A line feed of its own ends a line too, so text files that end their lines that way read
    // line by line.
    if (character == kLineFeed) return true;
    started = true;
    AddToLayout(line, character);
  }
}

void CloseDocument() {
  if (documentReader.descriptor >= 0) ::close(documentReader.descriptor);
  documentReader.descriptor = -1;
  documentReader.position = 0;
  documentReader.filled = 0;
  documentReader.ended = false;
  documentReader.skipLineFeed = false;
}

}  // namespace quirtle

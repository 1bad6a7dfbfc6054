/*
 * Writes each page to a numbered file of its own, in fixed-length lines collected in memory and
 * sent out together. CreatePageFile opens the file, AppendPageLine fills the shared pageFile, and
 * ClosePageFile writes what is left, while AbandonPageFile drops it unwritten.
 * RefuseExistingPageFiles looks for page files already in the current directory.
 */
#include "pages/page_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/dos_files.h"
#include "platform/failure.h"
#include "shell/print_job.h"

namespace quirtle {

PageFile pageFile;

namespace {

// Sends the lines from linesWritten up to lineCount, going on after a short write. Once
// AppendPageLine has written a full page, the call from ClosePageFile finds nothing left to send.
void WritePending() {
  const std::size_t begin = static_cast<std::size_t>(pageFile.linesWritten) * kPageLineBytes;
  const std::size_t end = static_cast<std::size_t>(pageFile.lineCount) * kPageLineBytes;
  std::size_t done = begin;
  while (done < end) {
    const ssize_t written = ::write(pageFile.descriptor, pageFile.lines.data() + done, end - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw RuntimeFailure{FailureCodeForErrno(errno)};
    }
    if (written == 0) throw RuntimeFailure{failure::kDiskFull};
    done += static_cast<std::size_t>(written);
  }
  pageFile.linesWritten = pageFile.lineCount;
}

}  // namespace

std::string PageFileName(int page) {
  return std::to_string(page) + ".qpx";
}

void RefuseExistingPageFiles() {
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("."), ::closedir);
  if (!directory) throw RuntimeFailure{FailureCodeForErrno(errno)};
  while (const dirent* entry = ::readdir(directory.get())) {
    if (!MatchesWildcard("*.qpx", entry->d_name)) continue;
    struct stat info {};
    // lstat looks at a link itself, so a link to nothing counts as an existing file too.
    if (::lstat(entry->d_name, &info) != 0) continue;
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
      throw RuntimeFailure{failure::kFileAlreadyExists};
    }
  }
}

void CreatePageFile(int page) {
  AbandonPageFile();
  const std::string name = PageFileName(page);
  // O_EXCL makes an existing name an error, so no file is overwritten.
  const int descriptor =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0) throw RuntimeFailure{FailureCodeForErrno(errno)};
  pageFile.descriptor = descriptor;
  printJob.pageFilesCreated = true;
}

// Longer text is cut and shorter text filled with blanks, so each line takes the same number of
// bytes and its place follows from its number.
void AppendPageLine(std::string_view text) {
  if (pageFile.lineCount == kLinesPerPage) throw RuntimeFailure{failure::kIllegalFunctionCall};
  char* line =
      pageFile.lines.data() + static_cast<std::size_t>(pageFile.lineCount) * kPageLineBytes;
  const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(kPageFileColumns));
  std::copy_n(text.data(), kept, line);
  std::fill(line + kept, line + kPageFileColumns, ' ');
  line[kPageFileColumns] = '\r';
  line[kPageFileColumns + 1] = '\n';
  ++pageFile.lineCount;
  if (pageFile.lineCount == kLinesPerPage) WritePending();
}

void ClosePageFile() {
  if (pageFile.descriptor < 0) return;
  try {
    WritePending();
  } catch (const RuntimeFailure&) {
    AbandonPageFile();
    throw;
  }
  const int descriptor = pageFile.descriptor;
  // Cleared before the close, so a close that fails leaves no stale descriptor to be closed a
  // second time.
  pageFile = PageFile{};
  if (::close(descriptor) < 0 && errno != EINTR) throw RuntimeFailure{FailureCodeForErrno(errno)};
}

void AbandonPageFile() {
  if (pageFile.descriptor >= 0) ::close(pageFile.descriptor);
  pageFile = PageFile{};
}

}  // namespace quirtle

/*
 * Provides file checks, wildcard matching and a small "del" command on top of POSIX calls.
 * RunCommand picks its files with MatchesWildcard, in the current directory only.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <vector>

namespace quirtle {

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat info {};
  // Follows links, so a dangling link counts as absent, while a directory counts as present.
  return ::stat(name.c_str(), &info) == 0;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    // Lets the star take every length from nothing to the whole name: "*.qpx" fits "1.QPX" once it
    // has taken the "1".
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (MatchesWildcard(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  const bool same =
      pattern.front() == '?' || std::tolower(static_cast<unsigned char>(pattern.front())) ==
                                    std::tolower(static_cast<unsigned char>(name.front()));
  return same && MatchesWildcard(pattern.substr(1), name.substr(1));
}

void RunCommand(std::string_view command) {
  constexpr std::string_view kDelete = "del ";
  // Any other command is ignored without an error.
  if (command.substr(0, kDelete.size()) != kDelete) return;
  const std::string_view pattern = command.substr(kDelete.size());
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("."), ::closedir);
  if (!directory) return;
  // Names are copied and collected first, so nothing is deleted while the directory is being read.
  std::vector<std::string> doomed;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (!MatchesWildcard(pattern, name)) continue;
    struct stat info {};
    // lstat: a symbolic link or directory that happens to match is not the program's to delete.
    if (::lstat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode)) {
      doomed.emplace_back(name);
    }
  }
  for (const std::string& name : doomed) ::unlink(name.c_str());
}

}  // namespace quirtle

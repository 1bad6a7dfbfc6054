#pragma once
// The file services of the operating system that the program uses directly: the existence test
// of a name (get file attributes) and the command interpreter.
#include <string>
#include <string_view>

namespace quirtle {

// True when the operating system reports attributes for the name: an existing file or directory.
bool FileExists(const std::string& name);

// Runs a command as the command interpreter would. Only "del PATTERN" is known: it deletes the
// regular files of the current directory whose names match the pattern, letters of either case
// alike ("*" any run of characters, "?" one character). Anything else is ignored.
void RunCommand(std::string_view command);

// True when a name matches a DOS wildcard pattern, case-insensitively.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace quirtle

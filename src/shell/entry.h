#pragma once
// Program entry: the document check, the main screen and the menu, and the exit status.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quirtle {

inline constexpr const char* kRefusalText =
    "Quirtle - Error.  No file name specified or File Not Found.";

// The command tail as the program sees it: the arguments joined with one blank.
std::string CommandTail(const std::vector<std::string>& arguments);

// Leading blanks skipped, trailing blanks removed; upper-cased too when upperCase is set.
std::string NameFromTail(std::string_view tail, bool upperCase);

// Puts every part of the emulated PC and every record of the program back to power-on.
void ResetMachine();

// One whole run; the refusal goes to errors. Returns the exit status.
int RunQuirtle(const std::vector<std::string>& arguments, std::ostream& errors);

}  // namespace quirtle

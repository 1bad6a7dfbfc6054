/*
 * Hands the command-line words after the program name to RunQuirtle and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "shell/entry.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quirtle::RunQuirtle(arguments, std::cerr);
}

/*
 * Gives tests a scratch working directory, whole program runs from scripted keys, and readers for
 * the text screen. RunScript resets the shared script host, loads the keys, applies the caller's
 * hook and calls RunQuirtle, then copies the host's records and the video memory into the result.
 * The screen readers take 1-based rows and columns, and RowText builds on CharacterAt.
 */
#include "support/script_run.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "shell/entry.h"

namespace quirtle::testing {

TempDirectory::TempDirectory() : previous_(std::filesystem::current_path()) {
  std::random_device seed;
  // The process id and a random number keep test processes running side by side in separate
  // directories.
  path_ = std::filesystem::temp_directory_path() /
          ("quirtle-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The old directory becomes current again before the tree is deleted, so the process isn't left
  // standing in a removed one.
  std::filesystem::current_path(previous_, ignored);
  // Give back permissions a test took away, so the whole tree can go.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << content;
}

std::string TempDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDirectory::Exists(const std::string& name) const {
  std::error_code ignored;
  // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

std::vector<std::string> TempDirectory::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<ScriptKey> Typed(const std::string& text) {
  std::vector<ScriptKey> keys;
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233, not -23, and so
  // can't be mistaken for one of the negative codes in namespace key.
  for (char c : text) keys.push_back({static_cast<std::int16_t>(static_cast<unsigned char>(c))});
  return keys;
}

RunResult RunScript(const std::vector<std::string>& arguments, std::vector<ScriptKey> keys,
                    const std::function<void(ScriptHost&)>& setUp) {
  ResetScriptHost();
  scriptHost.keys.assign(keys.begin(), keys.end());
  // The hook runs after the keys are loaded, so it can still change them.
  if (setUp) setUp(scriptHost);
  RunResult result;
  std::ostringstream errors;
  try {
    result.exitStatus = RunQuirtle(arguments, errors);
  } catch (const ScriptExhausted&) {
    result.scriptExhausted = true;
  }
  result.errors = errors.str();
  result.bells = scriptHost.bells;
  result.elapsedTicks = scriptHost.elapsedTicks;
  result.screensAtKeyWait = std::move(scriptHost.screensAtKeyWait);
  result.finalScreen = video;
  return result;
}

std::string RowText(const VideoMemory& screen, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    text += static_cast<char>(CharacterAt(screen, row, column));
  }
  return text;
}

std::uint8_t CharacterAt(const VideoMemory& screen, int row, int column) {
  // Each cell takes two bytes, character then attribute, in rows of 80. Row 14, column 10 lies at
  // (13 * 80 + 9) * 2 = 2098, and its attribute at 2099.
  return screen.bytes[static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2)];
}

std::uint8_t AttributeAt(const VideoMemory& screen, int row, int column) {
  return screen.bytes[static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2 + 1)];
}

}  // namespace quirtle::testing

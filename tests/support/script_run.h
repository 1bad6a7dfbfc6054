#pragma once
// Whole runs of the program through the script host, inside a temporary directory, and the
// helpers tests use to look at what a user or a printer would see.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/script_host.h"
#include "platform/video_memory.h"

namespace quirtle::testing {

// A fresh directory that is the current directory while the object lives.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file relative to the directory.
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Names of the entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

struct RunResult {
  int exitStatus = -1;
  std::string errors;
  int bells = 0;
  bool scriptExhausted = false;
  std::uint64_t elapsedTicks = 0;
  std::vector<VideoMemory> screensAtKeyWait;
  VideoMemory finalScreen;
};

// Key codes of the PC, for scripts.
namespace key {
inline constexpr std::int16_t kEnter = 13;
inline constexpr std::int16_t kEscape = 27;
inline constexpr std::int16_t kTab = 9;
inline constexpr std::int16_t kBackspace = 8;
inline constexpr std::int16_t kCtrlBackspace = 127;
inline constexpr std::int16_t kHome = -71;
inline constexpr std::int16_t kEnd = -79;
inline constexpr std::int16_t kLeft = -75;
inline constexpr std::int16_t kRight = -77;
inline constexpr std::int16_t kUp = -72;
inline constexpr std::int16_t kDown = -80;
inline constexpr std::int16_t kInsert = -82;
inline constexpr std::int16_t kDelete = -83;
inline constexpr std::int16_t kCtrlEnd = -117;
inline constexpr std::int16_t kCtrlHome = -119;
inline constexpr std::int16_t kF1 = -59;
inline constexpr std::int16_t kF10 = -68;
inline constexpr std::int16_t kShiftTab = -15;
inline constexpr std::int16_t kPageUp = -73;
inline constexpr std::int16_t kPageDown = -81;
inline constexpr std::int16_t kCtrlEnter = 10;
inline constexpr std::int16_t kCtrlG = 7;
inline constexpr std::int16_t kCtrlA = 1;
inline constexpr std::int16_t kShiftF1 = -84;
inline constexpr std::int16_t kCtrlF1 = -94;
inline constexpr std::int16_t kAltF1 = -104;
inline constexpr std::int16_t kAltF10 = -113;
}  // namespace key

// Script keys for every character of text, each due at once.
std::vector<ScriptKey> Typed(const std::string& text);

// Runs the program with the arguments and script; the script host is prepared by the caller's
// set-up hook when given (device failures, start tick, ...).
RunResult RunScript(const std::vector<std::string>& arguments, std::vector<ScriptKey> keys,
                    const std::function<void(ScriptHost&)>& setUp = {});

// The characters of columns first..last of a row of a screen.
std::string RowText(const VideoMemory& screen, int row, int firstColumn = 1, int lastColumn = 80);
std::uint8_t CharacterAt(const VideoMemory& screen, int row, int column);
std::uint8_t AttributeAt(const VideoMemory& screen, int row, int column);

}  // namespace quirtle::testing

#pragma once
// A print started at the layout choice, as pagination leaves it: the settings, the printer and
// frame strings built, fixture page files 1 to pageCount in the current directory, then
// SelectLayout run until the job ends.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/script_host.h"
#include "platform/video_memory.h"
#include "support/expected_print.h"

namespace quirtle::testing {

// The settings and pages of one print.
struct PrintSetUp {
  std::string orientation = "P";
  std::string sides = "S";
  std::string outputDevice = "LPT1:";
  std::string pageNumbers = "Y";
  std::string header = "Quirtle Manual";
  std::string footer = "Printed for testing";
  std::int16_t borderGlyph = 201;
  // Fixture page files 1 to pageCount are written, and pagination's page count is this.
  int pageCount = 0;
};

// The serial ports as the options dialogue stores them.
inline const std::string kCom1 = "COM1:9600,n,8,1,asc,lf,tb1024";
inline const std::string kCom2 = "COM2:9600,n,8,1,asc,lf,tb1024";

// A print of pages fixture pages with the other settings at the fixture's values.
PrintSetUp Print(const std::string& orientation, const std::string& sides, int pages,
                 const std::string& outputDevice = "LPT1:");

// What a print left behind.
struct PrintOutcome {
  int exitStatus = -1;
  bool scriptExhausted = false;
  // The bytes the port received, from the file that stands in for it.
  std::string printed;
  int pageCount = 0;
  std::string sides;
  int bells = 0;
  std::uint64_t elapsedTicks = 0;
  std::vector<VideoMemory> screensAtKeyWait;
  // What the error window said ("Error encountered.  Error number  24"), empty when none showed.
  std::string errorText;
  // Whether the end of the job wrote "Document printed.", and in which attribute.
  bool documentPrinted = false;
  std::uint8_t documentPrintedAttribute = 0;
  // The inputs of the layout, for building what should have been printed.
  PrintLook look;
};

// Sets an environment variable, or removes it when value is empty, for the object's lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The script key that answers a turn-over prompt with x; no abort test ever sees it.
ScriptKey TurnOverAnswer(std::int16_t code = 'x');

// The file in the current directory that receives what the port of the settings
// sends.
std::string PortFile(const std::string& outputDevice);

// Runs the print in the current directory; setUp prepares the script host (keys, failures).
PrintOutcome RunPrint(const PrintSetUp& print, const std::function<void(ScriptHost&)>& setUp = {});

// Compares two printed streams line by line, naming the first line that differs rather than
// showing streams of many kilobytes.
void ExpectSameStream(const std::string& expected, const std::string& actual);

// The first count lines of a printed stream, joined again.
std::string FirstLines(const std::string& stream, std::size_t count);

}  // namespace quirtle::testing

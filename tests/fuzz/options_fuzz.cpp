// Random keys into the options dialogue and its field editor: every run ends in the menu or
// the print with the settings inside their allowed values.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "settings/print_settings.h"
#include "support/script_run.h"

namespace {

quirtle::testing::TempDirectory& Directory() {
  static quirtle::testing::TempDirectory directory;
  static bool written = false;
  if (!written) {
    directory.Write("doc.txt", "one\r\ntwo\r\n");
    written = true;
  }
  return directory;
}

bool Allowed(const std::string& value, const std::set<std::string>& values) {
  return values.count(value) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirtle;
  Directory();
  std::vector<ScriptKey> keys{{'c'}};
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    // Even bytes choose between a character and an extended key's scan code.
    const auto code = static_cast<std::int16_t>(data[i] & 1 ? -static_cast<int>(data[i + 1])
                                                            : static_cast<int>(data[i + 1]));
    if (code != 0) keys.push_back({code});
  }
  const testing::RunResult result =
      testing::RunScript({"doc.txt"}, keys, [](ScriptHost& host) { host.recordScreens = false; });
  (void)result;
  static const std::set<int> kBorders{36,  42,  64,  128, 157, 159, 176, 177,
                                      178, 201, 213, 214, 219, 232, 233, 255};
  if (kBorders.count(printSettings.borderGlyph) == 0) std::abort();
  if (!Allowed(printSettings.orientation, {"", "L", "P"})) std::abort();
  if (!Allowed(printSettings.sides, {"", "S", "D"})) std::abort();
  if (!Allowed(printSettings.pageNumbers, {"", "Y", "N"})) std::abort();
  if (!Allowed(printSettings.outputDevice, {"LPT1:", "LPT2:", "COM1:9600,n,8,1,asc,lf,tb1024",
                                            "COM2:9600,n,8,1,asc,lf,tb1024"})) {
    std::abort();
  }
  for (const std::string* text : {&printSettings.header, &printSettings.footer}) {
    if (text->size() > 35 || (!text->empty() && text->back() == ' ')) std::abort();
  }
  return 0;
}

// Any bytes as the document: a whole run that begins the print must end with the job's own
// outcome (printed, or the error window) and leave no page file behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/script_run.h"

namespace {

quirtle::testing::TempDirectory& Directory() {
  static quirtle::testing::TempDirectory directory;
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirtle::testing;
  TempDirectory& directory = Directory();
  // The first byte picks the layout, so every pass sees the pages.
  const std::uint8_t layout = size > 0 ? data[0] : 0;
  const std::string document(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                             size > 0 ? size - 1 : 0);
  directory.Write("doc.txt", document);
  std::vector<quirtle::ScriptKey> keys;
  if (layout & 1) {
    // Options: border, orientation, port, sides, numbers, heading, footer.
    for (const std::string& field :
         {std::string("201"), std::string((layout & 2) ? "l" : "p"), std::string(""),
          std::string((layout & 4) ? "d" : "s"), std::string((layout & 8) ? "y" : "n"),
          std::string("Head"), std::string("Foot")}) {
      if (keys.empty()) keys.push_back({'c'});
      for (const quirtle::ScriptKey& k : Typed(field)) keys.push_back(k);
      keys.push_back({key::kEnter});
    }
  }
  keys.push_back({'b'});
  // Answers a turn-over prompt, if there is one; never seen by the abort test.
  keys.push_back({'x', 0, 1L << 40});
  const RunResult result =
      RunScript({"doc.txt"}, keys, [](quirtle::ScriptHost& host) { host.recordScreens = false; });
  if (result.exitStatus != 0 && result.exitStatus != 1) std::abort();
  for (const std::string& name : directory.Entries()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".qpx") std::abort();
  }
  return 0;
}

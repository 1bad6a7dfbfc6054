/*
 * Checks the three frame strings for six border codes under three orientations, eighteen
 * combinations in all. Each pass writes printSettings, calls BuildBorderSet and compares borderSet
 * with strings assembled from the literal characters in the table, so a wrong table entry or width
 * in the builder shows up.
 */
#include "settings/border_set.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/print_settings.h"

namespace quirtle {
namespace {

std::string Frame(int left, int edge, int right, std::size_t innerWidth) {
  return static_cast<char>(left) + std::string(innerWidth, static_cast<char>(edge)) +
         static_cast<char>(right);
}

TEST(BorderSet, FrameStringsForEachGlyphAndOrientation) {
  struct Glyph {
    int code;
    int topLeft, topEdge, topRight, side, bottomLeft, bottomEdge, bottomRight;
  };
  const Glyph glyphs[] = {
      {201, 201, 205, 187, 186, 200, 205, 188}, {213, 213, 205, 184, 179, 212, 205, 190},
      {214, 214, 196, 183, 186, 211, 196, 189}, {219, 219, 223, 219, 219, 219, 220, 219},
      {36, 36, 36, 36, 36, 36, 36, 36},         {255, 255, 255, 255, 255, 255, 255, 255},
  };
  struct Orientation {
    const char* value;
    std::size_t innerWidth;
  };
  // The empty orientation is what a blanked field stores; like any value other than "P" it gets
  // the 82-cell width.
  const Orientation orientations[] = {{"P", 78}, {"L", 82}, {"", 82}};
  for (const Glyph& g : glyphs) {
    for (const Orientation& o : orientations) {
      SCOPED_TRACE("glyph " + std::to_string(g.code) + ", orientation \"" + o.value + "\"");
      printSettings = PrintSettings{};
      printSettings.borderGlyph = static_cast<std::int16_t>(g.code);
      printSettings.orientation = o.value;
      BuildBorderSet();
      EXPECT_EQ(Frame(g.topLeft, g.topEdge, g.topRight, o.innerWidth), borderSet.top);
      EXPECT_EQ(std::string(1, static_cast<char>(g.side)), borderSet.side);
      EXPECT_EQ(Frame(g.bottomLeft, g.bottomEdge, g.bottomRight, o.innerWidth), borderSet.bottom);
    }
  }
  // printSettings is global, so the last combination would otherwise leak into later tests.
  printSettings = PrintSettings{};
}

}  // namespace
}  // namespace quirtle

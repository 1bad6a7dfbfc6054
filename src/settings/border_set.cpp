/*
 * Turns the border code and orientation held in printSettings into the frame strings of the shared
 * borderSet. BuildBorderSet picks the inner width, looks up the seven characters and joins them,
 * so the strings keep their old shape until it runs again after a change.
 */
#include "settings/border_set.h"

#include "settings/print_settings.h"

namespace quirtle {

BorderSet borderSet;

namespace {

struct BorderCharacters {
  unsigned char topLeft, topEdge, topRight, side, bottomLeft, bottomEdge, bottomRight;
};

BorderCharacters CharactersFor(int glyph) {
  switch (glyph) {
    case 201:
      return {201, 205, 187, 186, 200, 205, 188};
    case 213:
      return {213, 205, 184, 179, 212, 205, 190};
    case 214:
      return {214, 196, 183, 186, 211, 196, 189};
    case 219:
      return {219, 223, 219, 219, 219, 220, 219};
    default: {
      // A code without its own corners and edges repeats itself all round; only its low byte is
      // kept, so 36 frames the page in character 36.
      const auto g = static_cast<unsigned char>(glyph & 0xFF);
      return {g, g, g, g, g, g, g};
    }
  }
}

std::string FrameLine(unsigned char left, unsigned char edge, unsigned char right,
                      std::size_t width) {
  return static_cast<char>(left) + std::string(width, static_cast<char>(edge)) +
         static_cast<char>(right);
}

}  // namespace

void BuildBorderSet() {
  const std::size_t innerWidth = printSettings.orientation == "P" ? 78 : 82;
  const BorderCharacters c = CharactersFor(printSettings.borderGlyph);
  borderSet.top = FrameLine(c.topLeft, c.topEdge, c.topRight, innerWidth);
  borderSet.side = std::string(1, static_cast<char>(c.side));
  borderSet.bottom = FrameLine(c.bottomLeft, c.bottomEdge, c.bottomRight, innerWidth);
}

}  // namespace quirtle

#pragma once
// The one-line field editor: a fixed-width text typed or changed in place at a screen position,
// talking to the screen only through the BIOS video services and leaving the cursor as it found
// it. Rows and columns are 1-based; key codes are those of ReadKey.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirtle {

// The keys that can end an edit, in the order whose index EditField returns; the first
// exitKeyCount + 1 of them are active.
// clang-format off
inline constexpr std::array<std::int16_t, 51> kExitKeyTable = {
    27, 13, 10, 9,                                           // Esc, Enter, Ctrl-Enter, Tab
    -15, -72, -80, -73, -81,                                 // Shift-Tab, Up, Down, PgUp, PgDn
    7, 1,                                                    // Ctrl-G, Ctrl-A
    -59, -60, -61, -62, -63, -64, -65, -66, -67, -68,        // F1 to F10
    -84, -85, -86, -87, -88, -89, -90, -91, -92, -93,        // Shift-F1 to Shift-F10
    -94, -95, -96, -97, -98, -99, -100, -101, -102, -103,    // Ctrl-F1 to Ctrl-F10
    -104, -105, -106, -107, -108, -109, -110, -111, -112, -113};  // Alt-F1 to Alt-F10
// clang-format on

// The colour the field is shown in: the attribute's halves exchanged, blink cleared.
std::uint8_t FieldColour(int fieldAttribute);

// Lets the user edit editBuffer in the blanks of fieldTemplate shown at (row, column); returns
// the index in kExitKeyTable of the key that ended the edit. The buffer keeps its length.
std::int16_t EditField(std::string_view allowedChars, std::string& editBuffer,
                       std::string_view fieldTemplate, std::int16_t row, std::int16_t column,
                       std::int16_t fieldAttribute, std::int16_t videoPage,
                       std::int16_t exitKeyCount);

}  // namespace quirtle

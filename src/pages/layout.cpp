#include "pages/layout.h"

#include "shell/error_handler.h"

namespace quirtle {

void SelectLayout() { EndJob(); }

void PadToMultipleOfFour() {}

}  // namespace quirtle

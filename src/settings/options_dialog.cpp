#include "settings/options_dialog.h"

namespace quirtle {

void EditOptions() {}

}  // namespace quirtle

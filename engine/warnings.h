#pragma once
// Problems the game gets over but a person should hear of (a save that
// failed, a state file set aside, a photo that cannot be shown): one line on
// stderr, said once per distinct message for the whole run. Unlike
// Runtime::reportError they do not count as errors of the program.
#include <string>

namespace eng {

void warnOnce(const std::string& message);

}  // namespace eng

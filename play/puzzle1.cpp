#include "play/puzzle1.h"

namespace puzzle1 {

eng::GroupPtr new_() { return eng::newGroup(); }

}  // namespace puzzle1

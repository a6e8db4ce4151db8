/*
 * Holds one program-wide copy of the options, at their defaults until set.
 */
#include "engine/app.h"

namespace eng {

namespace {
AppOptions g_options;
}

const AppOptions& appOptions() { return g_options; }
void setAppOptions(const AppOptions& options) { g_options = options; }

}  // namespace eng

/*
 * One mutex covers both the lookup and the print, so concurrent callers cannot print the same
 * message twice.
 */
#include "engine/warnings.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace eng {

void warnOnce(const std::string& message) {
    static std::mutex guard;
    static std::set<std::string> said;
    std::lock_guard lock(guard);
    if (!said.insert(message).second) return;
    std::fprintf(stderr, "jigwell: %s\n", message.c_str());
}

}  // namespace eng

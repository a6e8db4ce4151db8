#pragma once
// Centred lines of text in one group, and a call on every member of a group.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"

namespace shell::textutil {

// One text object per line, in order, each centred on x 0. Neighbouring
// centres lie spacing + size / 2 apart (spacing defaults to size / 2). The
// group stands at (0, 0) and is inserted nowhere: the caller places it.
eng::GroupPtr newCenteredMultilineText(const std::vector<std::string>& lines, const std::string& font, float size,
                                       std::optional<float> spacing = std::nullopt, bool embossed = false);

// Calls fn on every member of group, first to last.
void loopGroup(eng::Group& group, const std::function<void(eng::Object&)>& fn);

}  // namespace shell::textutil

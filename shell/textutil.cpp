#include "shell/textutil.h"

#include <memory>

namespace shell::textutil {

namespace {

// The y of line i (from 1) of n. Two lines stand at -step and 0, and an odd
// count of three or more is raised a further size / 4: the block is not
// centred exactly, and the screens that use it are laid out for that.
float lineY(int i, int n, float step, float size) {
    if (n == 1) return 0;
    if (n % 2 == 0) return static_cast<float>(i - 1 - n / 2) * step;
    return static_cast<float>(i - (n + 1) / 2) * step - size / 4;
}

}  // namespace

eng::GroupPtr newCenteredMultilineText(const std::vector<std::string>& lines, const std::string& font, float size,
                                       std::optional<float> spacing, bool embossed) {
    auto group = std::make_shared<eng::Group>();
    const float step = spacing.value_or(size / 2) + size / 2;
    const int n = static_cast<int>(lines.size());
    for (int i = 1; i <= n; ++i) {
        auto line = eng::newText(group.get(), lines[static_cast<std::size_t>(i - 1)], 0, lineY(i, n, step, size),
                                 font, size);
        if (embossed) {
            line->embossed = true;
            line->measure();
        }
    }
    return group;
}

void loopGroup(eng::Group& group, const std::function<void(eng::Object&)>& fn) {
    // A copy of the list: fn may restack or remove members.
    const std::vector<eng::ObjectPtr> members = group.children();
    for (const eng::ObjectPtr& member : members) fn(*member);
}

}  // namespace shell::textutil

#include "engine/alerts.h"

#include <algorithm>

namespace eng {

namespace {

struct OpenAlert {
    int id;
    AlertInfo info;
    AlertCallback onClose;
};

std::vector<OpenAlert>& open() {
    static std::vector<OpenAlert> alerts;
    return alerts;
}

int g_nextAlert = 1;

bool closeTop(int index) {
    auto& list = open();
    if (list.empty()) return false;
    OpenAlert top = std::move(list.back());
    list.pop_back();
    if (top.onClose) top.onClose(index);
    return true;
}

}  // namespace

int showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
              AlertCallback onClose) {
    const int id = g_nextAlert++;
    open().push_back(OpenAlert{id, AlertInfo{title, message, buttons}, std::move(onClose)});
    return id;
}

std::vector<AlertInfo> openAlerts() {
    std::vector<AlertInfo> out;
    for (const auto& a : open()) out.push_back(a.info);
    return out;
}

bool clickAlert(int button) {
    auto& list = open();
    if (list.empty() || button < 1 || button > static_cast<int>(list.back().info.buttons.size())) return false;
    return closeTop(button);
}

bool dismissAlert() { return closeTop(0); }

}  // namespace eng

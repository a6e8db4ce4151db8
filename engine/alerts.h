#pragma once
// Native-style alerts, drawn by the engine above every scene and above scene
// changes. They never block the loop: the answer arrives through the callback.
// The newest is on top and alone takes touches; the back key closes it
// without a click. Alerts belong to the running runtime and end with it.
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct AlertInfo {
    std::string title, message;
    std::vector<std::string> buttons;
};

// Called with the clicked button's index (1-based), or 0 when the alert was
// closed without a click.
using AlertCallback = std::function<void(int index)>;

// Opens an alert with one to three buttons on top of any open ones; returns its id.
int showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
              AlertCallback onClose);
// Open alerts, oldest first.
std::vector<AlertInfo> openAlerts();
// Clicks button (1-based) of the topmost alert; false when there is none.
bool clickAlert(int button);
// Closes the topmost alert without a click; false when there is none.
bool dismissAlert();

}  // namespace eng

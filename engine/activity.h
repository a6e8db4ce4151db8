#pragma once
// The system's busy indicator: a spinner drawn by the engine in the overlay,
// above every scene and scene change. It only shows that the app is busy; it
// does not stop touches, so whatever is busy guards itself.
namespace eng {

void setActivityIndicator(bool shown);
bool activityIndicatorShown();

}  // namespace eng

#pragma once
// Leaving the app: web and store links, the stores' pop-ups, the system's
// review pop-up, and exit. Whether a link opened is never known; callers go on
// as if it did. What was asked is recorded, for tests.
#include <string>
#include <vector>

namespace eng {

// A web link opens in the browser, a store's deep link in that store's app.
// A desktop cannot open most store schemes: those simply do nothing.
void openUrl(const std::string& url);
// Every URL asked for since the runtime started, oldest first.
const std::vector<std::string>& openedUrls();

enum class StorePopup { RateThisApp, ShowAnotherApp, Review };

struct StorePopupRequest {
    StorePopup kind = StorePopup::RateThisApp;
    std::string storeNumber;  // empty for the review pop-up
    std::string storePage;    // the page a desktop opens instead, when there is one
};

// A phone shows these over the app. A desktop has no store app: it opens the
// store's page given, and does nothing when none is given.
void showRateAppPopup(const std::string& storeNumber, const std::string& storePage = "");
void showAnotherAppPopup(const std::string& storeNumber, const std::string& storePage = "");
void showReviewPopup(const std::string& storePage = "");
// Every pop-up asked for since the runtime started, oldest first.
const std::vector<StorePopupRequest>& storePopups();

// Ends the app at the end of the current frame.
void exitApp();

}  // namespace eng

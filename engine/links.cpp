/*
 * Every request is logged in the runtime's LinkLog service before the backend is asked, so the log
 * holds what was wanted, not what opened. A pop-up is logged first and its store page, if given,
 * goes on through openUrl, so it appears among the URLs too. Without a runtime, requests do
 * nothing.
 */
#include "engine/links.h"

#include "engine/runtime.h"

namespace eng {

namespace {

struct LinkLog {
    std::vector<std::string> urls;
    std::vector<StorePopupRequest> popups;
};

// Gives both getters a lasting empty list to refer to.
const LinkLog kNothingOpened;

void showPopup(StorePopupRequest request) {
    if (!Runtime::exists()) return;
    // Copied first, as the move below may empty the request.
    const std::string page = request.storePage;
    rt().service<LinkLog>().popups.push_back(std::move(request));
    if (!page.empty()) openUrl(page);
}

}  // namespace

void openUrl(const std::string& url) {
    if (!Runtime::exists() || url.empty()) return;
    rt().service<LinkLog>().urls.push_back(url);
    rt().backend().openUrl(url);
}

const std::vector<std::string>& openedUrls() {
    return Runtime::exists() ? rt().service<LinkLog>().urls : kNothingOpened.urls;
}

void showRateAppPopup(const std::string& storeNumber, const std::string& storePage) {
    showPopup(StorePopupRequest{StorePopup::RateThisApp, storeNumber, storePage});
}

void showAnotherAppPopup(const std::string& storeNumber, const std::string& storePage) {
    showPopup(StorePopupRequest{StorePopup::ShowAnotherApp, storeNumber, storePage});
}

void showReviewPopup(const std::string& storePage) {
    showPopup(StorePopupRequest{StorePopup::Review, "", storePage});
}

const std::vector<StorePopupRequest>& storePopups() {
    return Runtime::exists() ? rt().service<LinkLog>().popups : kNothingOpened.popups;
}

void exitApp() {
    if (Runtime::exists()) rt().requestExit();
}

}  // namespace eng

// Links, store pop-ups and exit: what a desktop opens for each, and that the
// record of what was asked starts afresh with each runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/runtime.h"
#include "headless.h"

namespace {

// An empty address opens nothing and a pop-up without a page opens nothing either, but each pop-up
// is still recorded. That is why five calls with pop-ups or links to spare leave only three
// addresses, in the order of the calls.
TEST(Links, PopUpsOpenTheStorePageWhenThereIsOneAndNothingOtherwise) {
    HeadlessApp app;
    eng::openUrl("https://example.org/producer");
    eng::openUrl("");  // nothing to open
    eng::showRateAppPopup("2940043349176", "https://example.org/store/rate");
    eng::showAnotherAppPopup("2940043349177");
    eng::showReviewPopup();
    eng::showReviewPopup("https://example.org/store/review");

    EXPECT_EQ(eng::openedUrls(), (std::vector<std::string>{"https://example.org/producer", "https://example.org/store/rate",
                                                           "https://example.org/store/review"}));
    const auto& popups = eng::storePopups();
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(popups.size(), 4u);
    EXPECT_EQ(popups[0].kind, eng::StorePopup::RateThisApp);
    EXPECT_EQ(popups[0].storeNumber, "2940043349176");
    EXPECT_EQ(popups[1].kind, eng::StorePopup::ShowAnotherApp);
    EXPECT_EQ(popups[1].storeNumber, "2940043349177");
    EXPECT_EQ(popups[2].kind, eng::StorePopup::Review);
    EXPECT_FALSE(app.rt().exitRequested()) << "leaving for a link does not end the app";
}

TEST(Links, RecordStartsAfreshWithEachRuntimeAndExitEndsTheApp) {
    {
        // The inner scope ends the first app before the second is built. The record is reached
        // through free functions, so without a fresh start "a" and pop-up "1" would still show
        // below.
        HeadlessApp first;
        eng::openUrl("https://example.org/a");
        eng::showRateAppPopup("1");
    }
    HeadlessApp second;
    EXPECT_TRUE(eng::openedUrls().empty());
    EXPECT_TRUE(eng::storePopups().empty());
    eng::exitApp();
    EXPECT_TRUE(second.rt().exitRequested());
}

}  // namespace

// A parent's visit, from the home screen and back: the gate, the switch,
// a deletion, and the home screen that shows what changed.
#include "engine/alerts.h"
#include "tests/parents_fixture.h"

namespace parentstest {
namespace {

using ParentsJourney = ParentsFixture;

TEST_F(ParentsJourney, AParentHoldsTheGateAllowsStoredPicturesDeletesAPuzzleAndGoesHome) {
    HomeOptions o;
    o.filled = {{1, false}, {2, true}};
    openHomeIn(Edition::google, o);
    hold(414, 278, 101);  // about 3.4 s
    app->frames(31);
    ASSERT_EQ(rt().scenes().current(), "credits2");

    tap(300, 250);  // the switch
    ASSERT_TRUE(eng::clickAlert(1));
    tap(420, 256);  // Delete A Puzzle
    app->frames(31);
    ASSERT_EQ(rt().scenes().current(), "deleteit");

    tap(80, 240);  // slot 2
    ASSERT_TRUE(eng::clickAlert(1));
    tap(460, 20);  // the back arrow
    app->frames(6 + 31);
    ASSERT_EQ(rt().scenes().current(), "title");

    EXPECT_EQ(picture(2)->file, "puz2.jpg");
    EXPECT_EQ(picture(1)->file, "photo1.jpg");
    EXPECT_FLOAT_EQ(picture(2)->rotation, 0) << "the emptied slot stands upright";
    const nlohmann::json box = savedBox();
    EXPECT_EQ(box["photoaccess"], true);
    EXPECT_EQ(box["puzzleactive2"], false);
    EXPECT_EQ(box["puzzlerotate2"], false);
    EXPECT_EQ(rt().errorCount(), 0);
}

}  // namespace
}  // namespace parentstest

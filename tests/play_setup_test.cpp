// The play scene's build and leaving: the piece set by content scale, the
// layers, the two buttons, the way back to the home screen, and inputs that
// cannot be played.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "play/pieceset.h"
#include "play_fixture.h"

namespace playtest {
namespace {

TEST(PieceSetChoice, DenseScreensTakeTheFourTimesSetAndEveryOtherTheTwiceSet) {
    // The limit of 0.35 belongs to the 4x set, so the cases stand on both sides of it: 0.35 itself
    // gives factor 4 and 0.3500001 already gives 2. From there up the answer stays 2, however
    // coarse the screen.
    struct Case {
        double contentScale;
        int factor;
    } cases[] = {{0.2, 4}, {0.35, 4}, {0.3500001, 2}, {1, 2}, {2, 2}, {2.5, 2}, {10, 2}};
    for (const Case& c : cases) {
        const play::PieceSet set = play::pieceSetFor(c.contentScale);
        EXPECT_EQ(set.sheetFactor, c.factor) << c.contentScale;
        // The display scale is the reciprocal of the sheet factor (4 goes with 0.25, 2 with 0.5),
        // so a piece comes out the same size in content units from either set.
        EXPECT_DOUBLE_EQ(set.displayScale, 1.0 / c.factor) << c.contentScale;
        EXPECT_STREQ(set.maskSuffix, c.factor == 4 ? "@4x" : "@2x") << c.contentScale;
    }
}

class PlaySetup : public PlayFixture {};

TEST_F(PlaySetup, ThePiecesAreBuiltAtTraySizeOfTheSetTheScreenChooses) {
    // A piece's scale is its tray scale times the display scale of the set. At 1440 wide, 480 /
    // 1440 = 0.333 is within the 0.35 limit, so nine pieces get 0.2 x 0.25 = 0.05; at 960 the 2x
    // set gives them 0.2 x 0.5 = 0.1.
    struct Case {
        int width, height;  // window; content scale 480 / width
        double pieces;
        double pieceScale;  // T x S
    } cases[] = {
        {1440, 960, 9, 0.2 * 0.25},   // 0.333 units a pixel: the 4x set
        {960, 640, 9, 0.2 * 0.5},     // 0.5
        {240, 160, 24, 0.3 * 0.5},    // exactly 2: the 2x set
        {192, 128, 24, 0.3 * 0.5},    // 2.5: coarser still, the 2x set all the same
    };
    for (const Case& c : cases) {
        PlayOptions o;
        o.windowWidth = c.width, o.windowHeight = c.height, o.pieces = c.pieces;
        o.photoWidth = 385 * 2, o.photoHeight = 320 * 2;
        visit(o);
        for (int k = 1; k <= pieceCount(); ++k) {
            EXPECT_FLOAT_EQ(piece(k).xScale, static_cast<float>(c.pieceScale)) << c.width << " piece " << k;
            EXPECT_FLOAT_EQ(piece(k).yScale, static_cast<float>(c.pieceScale)) << c.width << " piece " << k;
        }
        // The image is the frame at the sheet's factor: its width in sheet units.
        const int factor = c.width == 1440 ? 4 : 2;
        // The width is the unscaled one, in sheet units. Multiplied by the piece's scale, the
        // factor cancels out and only the tray scale is left of it.
        EXPECT_FLOAT_EQ(piece(1).width, play::pieceTable(pieceCount()).piece(1).frame.width * factor) << c.width;
        // With the loop above, this fixes the count: every piece up to the last exists and there
        // is none after it.
        EXPECT_EQ(find("piece" + std::to_string(pieceCount() + 1)), nullptr);
        EXPECT_EQ(rt().errorCount(), 0) << c.width;
    }
}

// Names piece "from" to piece "to", both included; the list is empty when "from" is the greater.
std::vector<std::string> pieceNames(int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k <= to; ++k) names.push_back("piece" + std::to_string(k));
    return names;
}

TEST_F(PlaySetup, LayersLieBoardHelpFramePiecesOutlineEmittersArrowAndRandomize) {
    struct Case {
        bool help, outline;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    // All four pairs of switches run, because help and outline each drop out on their own and must
    // leave the order of the other layers as it was.
    for (const Case& c : cases) {
        PlayOptions o;
        o.pieces = 12, o.help = c.help, o.outline = c.outline;
        visit(o);
        std::vector<std::string> expected{"board"};
        if (c.help) expected.push_back("help");
        expected.push_back("frame");
        for (const auto& n : pieceNames(1, 12)) expected.push_back(n);
        if (c.outline) expected.push_back("outline");
        // randomize is in the list although twelve pieces are too few for it to show: it is built
        // all the same and kept at alpha 0.
        for (const char* n : {"E1", "E3", "backarrow", "randomize"}) expected.push_back(n);
        EXPECT_EQ(layerNames(), expected) << c.help << c.outline;
        if (c.help) {
            EXPECT_FLOAT_EQ(find("help")->alpha, 0.3f);
            EXPECT_FLOAT_EQ(find("help")->x, 288);
            EXPECT_FLOAT_EQ(find("help")->width, 385);
        }
    }
}

TEST_F(PlaySetup, AfterThePickUpsAndThePlacementThePiecesTouchedLieAboveTheButtonsThenTheSparkleAndTheArrow) {
    PlayOptions o;
    o.pieces = 9;
    visit(o);
    // Both numbers are read before the first drag, so they come from the same list of unplaced
    // pieces and are sure to be two different pieces.
    const int missed = visibleUnplaced()[3], placedPiece = visibleUnplaced()[5];
    drag(missed, {300, 200});  // not its target: back to the tray
    place(placedPiece);
    ASSERT_TRUE(placed(placedPiece));
    std::vector<std::string> expected{"board", "help", "frame"};
    // The seven pieces nobody touched keep their places in number order, below the outline.
    for (int k = 1; k <= 9; ++k)
        if (k != missed && k != placedPiece) expected.push_back("piece" + std::to_string(k));
    // E1 and backarrow are missing here because the placement raises them; they come at the end of
    // the list.
    for (const char* n : {"outline", "E3", "randomize"}) expected.push_back(n);
    // A pick-up raises its piece and a miss does not put it back down, so the piece touched first
    // lies below the one touched after it.
    expected.push_back("piece" + std::to_string(missed));
    expected.push_back("piece" + std::to_string(placedPiece));
    expected.push_back("E1");  // its sparkle shows over the piece just placed
    expected.push_back("backarrow");
    EXPECT_EQ(layerNames(), expected);
}

TEST_F(PlaySetup, TheArrowMovesToTheTopCornerForASidewaysPhotoAndRandomizeShowsFromSixteenPieces) {
    struct Case {
        bool sideways;
        double pieces;
    } cases[] = {{false, 9}, {true, 12}, {false, 16}, {true, 24}};
    for (const Case& c : cases) {
        PlayOptions o;
        o.sideways = c.sideways, o.pieces = c.pieces;
        visit(o);
        const auto arrow = find("backarrow");
        EXPECT_FLOAT_EQ(arrow->x, 443);
        EXPECT_FLOAT_EQ(arrow->y, c.sideways ? 19 : 301);
        EXPECT_FLOAT_EQ(arrow->rotation, c.sideways ? -90 : 0);
        EXPECT_FLOAT_EQ(arrow->xScale, 0.5f);
        // Counts of 9 and 12 hide the button and 16 and 24 show it; alpha alone tells the two
        // apart, since the object is there in each case.
        EXPECT_FLOAT_EQ(find("randomize")->alpha, c.pieces < 13 ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(find("randomize")->xScale, 0.8f);
        // The help picture and the pieces are never turned.
        EXPECT_FLOAT_EQ(find("help")->rotation, 0);
        EXPECT_FLOAT_EQ(piece(1).rotation, 0);
    }
}

// Every listener the scene holds, its per-frame listener included, goes when it is left.
class PlayLeaving : public PlayFixture {
protected:
    // To be called after the release and before the next scene takes over, while the children of
    // the scene being left can still be looked at.
    void expectNothingListens() {
        for (const auto& c : scene().children()) EXPECT_FALSE(c->hasTouchListener()) << c->name;
        EXPECT_EQ(rt().frameListenerCount(), 0u);
        EXPECT_EQ(eng::particles().emitterCount(), 0u);
    }
    void pressArrow(Point at) { touch(eng::Phase::Began, at); }
};

TEST_F(PlayLeaving, TheBackArrowLeavesOnceBeforeAndAfterCompletion) {
    for (bool completeFirst : {false, true}) {
        PlayOptions o;
        o.pieces = 9;
        visit(o);
        const std::size_t listeners = rt().frameListenerCount();
        EXPECT_EQ(listeners, 1u);
        if (completeFirst) {
            placeAll();
            app->frames(400);
            // Makes sure that some reward item does listen before leaving; otherwise the later
            // check that nothing listens would prove nothing about the items.
            bool rewardListens = false;
            for (const auto& c : scene().children())
                rewardListens |= (c->name == "star" || c->name == "bubble") && c->hasTouchListener();
            EXPECT_TRUE(rewardListens);
        }
        // An owning pointer, so that the group can still be asked whether it was removed once the
        // scene has changed.
        auto group = rt().scenes().currentGroup();
        const int clicks = plays("button.wav");
        pressArrow({443, 301});
        EXPECT_FLOAT_EQ(find("backarrow")->alpha, 0.5f);
        EXPECT_EQ(plays("button.wav"), clicks + 1);
        touch(eng::Phase::Ended, {443, 301});
        EXPECT_FLOAT_EQ(find("backarrow")->alpha, 0.5f);  // stays dimmed
        expectNothingListens();
        // 200 ms (6 frames) after the release the home scene is asked for.
        app->frames(5);
        EXPECT_EQ(rt().scenes().current(), "puzzle1");
        EXPECT_EQ(titleBuilds, 0);
        // A second press during the wait must not ask for home again, which would show as a second
        // title build below.
        touch(eng::Phase::Began, {443, 301});
        touch(eng::Phase::Ended, {443, 301});  // the arrow no longer answers
        app->frames(40);
        EXPECT_EQ(titleBuilds, 1) << completeFirst;
        EXPECT_EQ(rt().scenes().current(), "title");
        EXPECT_TRUE(group->removed());
    }
}

// A change the scene did not ask for (an alert, a gate, a test) ends it just
// as well: nothing of it runs on, and its state goes with its group.
TEST_F(PlayLeaving, AChangeAskedFromElsewhereEndsTheSceneMidRewardAndMidDrag) {
    for (bool holdingAPiece : {false, true}) {
        PlayOptions o;
        o.pieces = 9;
        visit(o);
        if (!holdingAPiece) {
            placeAll();
            app->frames(200);  // stars fall and the tap burst is ready
        } else {
            // The touch gets no Ended phase, so the drag is still open when the scene is changed.
            const Point p = at(visibleUnplaced().front());
            touch(eng::Phase::Began, p, 0);
            touch(eng::Phase::Moved, {p.x + 40, p.y + 40}, 0);
        }
        // There must be emitters now, or finding none after the change would say nothing.
        ASSERT_GT(eng::particles().emitterCount(), 0u);
        // A weak pointer, so the test itself does not keep the group alive; it expires only when
        // the last owner, such as a timer or listener holding the scene's state, has let go.
        std::weak_ptr<eng::Group> group = rt().scenes().currentGroup();
        ASSERT_TRUE(rt().scenes().change("title"));
        app->frames(31);
        EXPECT_EQ(rt().scenes().current(), "title");
        EXPECT_TRUE(group.expired()) << "the play scene's state outlived it";
        EXPECT_EQ(rt().frameListenerCount(), 0u);
        EXPECT_EQ(rt().keyHandlerCount(), 0u);
        EXPECT_EQ(rt().timerCount(), 0u);
        EXPECT_EQ(eng::particles().emitterCount(), 0u);
        EXPECT_EQ(rt().loadedSoundCount(), 0u);
        app->frames(60);
        EXPECT_EQ(titleBuilds, 1) << "a timer of the old scene asked for another change";
    }
}

TEST_F(PlayLeaving, AReleaseOutsideTheHitBoxDoesNothingAndOneInsideTheBoxButOffTheImageLeaves) {
    visit();
    pressArrow({443, 301});
    // Sliding out of the box undims the arrow and sliding back in dims it again, all within one
    // touch; what counts is where the release falls.
    touch(eng::Phase::Moved, {443, 340});  // below the hit box (y 269 to 333)
    EXPECT_FLOAT_EQ(find("backarrow")->alpha, 1);
    touch(eng::Phase::Moved, {412, 270});  // inside the box's corner, off the half-size arrow
    EXPECT_FLOAT_EQ(find("backarrow")->alpha, 0.5f);
    // Two units further left than the last point is already outside the box, so this release does
    // not leave.
    touch(eng::Phase::Moved, {410, 270});
    touch(eng::Phase::Ended, {410, 270});
    app->frames(40);
    EXPECT_EQ(titleBuilds, 0);
    EXPECT_FLOAT_EQ(find("backarrow")->alpha, 1);
    // The scene's own frame listener is still there: the scene plays on.
    EXPECT_EQ(rt().frameListenerCount(), 1u);

    pressArrow({443, 301});
    // 30 right and 31 below the arrow's centre: within the box, though off the picture.
    touch(eng::Phase::Ended, {473, 332});
    app->frames(40);
    EXPECT_EQ(titleBuilds, 1);
}

TEST_F(PlayLeaving, ATouchThatBeganElsewhereNeverWorksTheArrow) {
    visit();
    // The touch begins over the board, so ending on the arrow neither leaves nor clicks.
    touch(eng::Phase::Began, {300, 150});
    touch(eng::Phase::Moved, {443, 301});
    touch(eng::Phase::Ended, {443, 301});
    app->frames(40);
    EXPECT_EQ(titleBuilds, 0);
    EXPECT_EQ(plays("button.wav"), 0);
}

// The whole file, byte for byte: binary mode keeps line ends as they are and the stream iterators
// skip no white space. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Inputs the home screen never hands over: nothing crashes, nothing stored changes.
TEST_F(PlaySetup, ASlotThatCannotBePlayedGoesBackHomeAndChangesNothingStored) {
    enum class Photo { Good, Missing, NotAPicture };
    struct Case {
        const char* what;
        double slot;
        Photo photo;
    } cases[] = {
        {"no slot chosen", 0, Photo::Good},      {"slot 21", 21, Photo::Good},
        {"a slot between two", 2.5, Photo::Good}, {"no photo in the slot", 4, Photo::Missing},
        {"a photo that is no picture", 5, Photo::NotAPicture},
    };
    for (const Case& c : cases) {
        PlayOptions o;
        o.slot = c.slot;
        o.writePhoto = false;
        prepare(o);
        savePhoto(3, testPhoto(770, 640));  // another slot's photo
        // The slot is cut to a whole number for the file name, so slot 2.5 has a good photo2
        // stored. These cases therefore fail on the slot and not for want of a photo.
        if (c.photo == Photo::Good) savePhoto(static_cast<int>(c.slot), testPhoto(770, 640));
        if (c.photo == Photo::NotAPicture) {
            ASSERT_TRUE(eng::writeFileAtomically(
                eng::pathFor("photo" + std::to_string(static_cast<int>(c.slot)) + ".jpg", eng::Dir::Documents),
                "not a picture at all"));
        }
        // Names and contents of all stored files, sorted because a directory is listed in no fixed
        // order. Comparing two such lists shows a file added, removed or rewritten.
        const auto documents = [] {
            std::vector<std::pair<std::string, std::string>> files;
            for (const auto& f : std::filesystem::directory_iterator(eng::dirPath(eng::Dir::Documents)))
                files.emplace_back(f.path().filename().string(), fileBytes(f.path()));
            std::sort(files.begin(), files.end());
            return files;
        };
        const auto before = documents();
        enter(false);
        // Stops just short of the end of the wait, when home must not have been built yet; the two
        // frames after it go past the end.
        app->frames(shell::config::content().fps + 5);  // the cross-fade, then 200 ms
        EXPECT_EQ(titleBuilds, 0) << c.what;
        app->frames(2);
        EXPECT_EQ(titleBuilds, 1) << c.what;
        app->frames(60);
        EXPECT_EQ(titleBuilds, 1) << c.what;
        EXPECT_EQ(rt().frameListenerCount(), 0u) << c.what;
        EXPECT_EQ(documents(), before) << c.what;
    }
}

// The home screen has the photo decoded in the moment before a visit: the
// visit cuts that very picture, and it goes with the visit, so the next one
// reads the slot's file again (here gone: it goes back home).
TEST_F(PlaySetup, APhotoDecodedAheadForTheVisitIsTheOneItCutsAndGoesWithIt) {
    PlayOptions o;
    o.pieces = 16;
    prepare(o);
    puzzle1::decodePhotoAhead();
    rt().waitForDecodingAhead();
    std::filesystem::remove(eng::pathFor("photo3.jpg", eng::Dir::Documents));
    enter();
    EXPECT_EQ(pieceCount(), 16) << "cut from the photo decoded ahead";
    EXPECT_EQ(titleBuilds, 0);
    ASSERT_TRUE(rt().scenes().change("title"));
    app->frames(shell::config::content().fps + 1);
    ASSERT_EQ(titleBuilds, 1);
    enter(false);
    app->frames(shell::config::content().fps + 7);
    EXPECT_EQ(titleBuilds, 2) << "no photo was left over for the next visit";
}

TEST_F(PlaySetup, APieceCountTheGameDoesNotOfferPlaysNinePieces) {
    // 12.5 is not cut down to the twelve pieces on offer, and -9 does not count as 9 by its size:
    // each of these values falls back to nine.
    for (double count : {0.0, 7.0, 12.5, 25.0, -9.0}) {
        PlayOptions o;
        o.pieces = count;
        visit(o);
        EXPECT_NO_THROW(piece(9)) << count;
        EXPECT_EQ(find("piece10"), nullptr) << count;
        EXPECT_FLOAT_EQ(piece(1).xScale, 0.2f * 0.5f) << count;
        EXPECT_EQ(visibleUnplaced().size(), 9u) << count;
        // Unlike a bad slot, a bad count does not send the player home, so the title must stay
        // unbuilt well past that wait.
        app->frames(60);
        EXPECT_EQ(titleBuilds, 0) << count;
    }
}

}  // namespace
}  // namespace playtest

// Lines of mixed direction: the runs a line is shown in, left to right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/sdl_backend.h"

namespace {

struct Shown {
    std::string utf8;
    bool rtl;
};

TEST(BidiRuns, ALineReadsInTheDirectionOfItsFirstLetter) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<Shown> shown;  // left to right
    };
    const Case cases[] = {
        // English shown on an Arabic screen: its full stop stays at its end.
        {"english", "the parents section and press the film.", {{"the parents section and press the film.", false}}},
        // A Latin name inside Arabic: the question mark ends the line on the left.
        {"arabic with a name",
         "هل يعجبك Pelluna Puzzles؟",
         {{"؟", true}, {"Pelluna Puzzles", false}, {"هل يعجبك ", true}}},
        {"arabic", "حذف أحجية", {{"حذف أحجية", true}}},
        // No letter at all: right to left, as the screen's language reads.
        {"digits", "24", {{"24", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<eng::sdl::BidiRun> runs = eng::sdl::bidiRuns(c.line);
        ASSERT_EQ(runs.size(), c.shown.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].utf8, c.shown[i].utf8) << "run " << i;
            EXPECT_EQ(runs[i].rtl, c.shown[i].rtl) << "run " << i;
        }
    }
}

}  // namespace

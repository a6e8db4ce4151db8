// Centred multi-line text: where each line stands, and loopGroup's visits.
#include "shell/textutil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "headless.h"

namespace {

using shell::textutil::loopGroup;
using shell::textutil::newCenteredMultilineText;

// The positions are compared exactly, not within a tolerance, so the cases use numbers that floats
// hold exactly.
std::vector<float> lineYs(const eng::Group& group) {
    std::vector<float> ys;
    for (const auto& line : group.children()) ys.push_back(line->y);
    return ys;
}

std::vector<std::string> linesOf(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

class CenteredText : public ::testing::Test {
protected:
    // Gives each test a fresh runtime, which exists before the test makes its text and outlasts
    // it.
    HeadlessApp app;
};

TEST_F(CenteredText, LinesStandAtTheWorkedPositions) {
    struct Case {
        int lines;
        float size;
        std::optional<float> spacing;
        std::vector<float> ys;
    };
    // The rows follow one rule: lines are half the size plus the spacing apart, and size 12
    // without a spacing gives a step of 12. An even count puts the line just below the middle at
    // 0. An odd count above one puts the middle line a quarter of the size higher: three lines at
    // size 20 with spacing 4 have a step of 14 and a middle at -5, hence -19, -5 and 9.
    const Case cases[] = {
        {0, 12, std::nullopt, {}},
        {1, 12, std::nullopt, {0}},
        {2, 12, std::nullopt, {-12, 0}},
        {3, 12, std::nullopt, {-15, -3, 9}},
        {4, 12, std::nullopt, {-24, -12, 0, 12}},
        {5, 12, std::nullopt, {-27, -15, -3, 9, 21}},
        {2, 12, 0.0f, {-6, 0}},  // a given 0 stays 0
        {1, 30, 8.0f, {0}},      // a single line is never shifted
        {3, 20, 4.0f, {-19, -5, 9}},
    };
    for (const Case& c : cases) {
        auto group = newCenteredMultilineText(linesOf(c.lines), "PrintBold", c.size, c.spacing);
        SCOPED_TRACE(std::to_string(c.lines) + " lines at size " + std::to_string(c.size));
        EXPECT_EQ(lineYs(*group), c.ys);
        for (const auto& line : group->children()) EXPECT_FLOAT_EQ(line->x, 0);
    }
}

TEST_F(CenteredText, GroupHoldsOneCentredTextPerLineInOrderAndIsInsertedNowhere) {
    // Taken before the call, to show that the new group is not put on the stage either.
    const std::size_t stageBefore = app.rt().stage().numChildren();
    auto group = newCenteredMultilineText({"Puzzle", "Settings"}, "PrintBold", 12);
    EXPECT_EQ(group->parent(), nullptr);
    EXPECT_EQ(app.rt().stage().numChildren(), stageBefore);
    EXPECT_FLOAT_EQ(group->x, 0);
    EXPECT_FLOAT_EQ(group->y, 0);
    ASSERT_EQ(group->numChildren(), 2u);
    const char* texts[] = {"Puzzle", "Settings"};
    for (std::size_t i = 0; i < 2; ++i) {
        // Must hold before the cast to eng::Text below.
        ASSERT_EQ(group->children()[i]->kind, eng::Kind::Text);
        const auto& line = static_cast<const eng::Text&>(*group->children()[i]);
        EXPECT_EQ(line.text, texts[i]);
        EXPECT_EQ(line.font, "PrintBold");
        EXPECT_FLOAT_EQ(line.size, 12);
        EXPECT_FLOAT_EQ(line.anchorX, 0.5f);
        EXPECT_FLOAT_EQ(line.anchorY, 0.5f);
        EXPECT_FALSE(line.embossed);
        // A width above zero means the line was measured when it was made.
        EXPECT_GT(line.width, 0);
    }
}

TEST_F(CenteredText, EmbossedLinesAreAskedFor) {
    auto group = newCenteredMultilineText({"a", "b", "c"}, "PrintBold", 12, std::nullopt, true);
    ASSERT_EQ(group->numChildren(), 3u);
    for (const auto& line : group->children()) EXPECT_TRUE(static_cast<const eng::Text&>(*line).embossed);
}

// Places are worked out once, from the size given at creation. Shrinking the lines later, from 12
// to 10 here, must not move them.
TEST_F(CenteredText, ResizingLinesAfterwardsKeepsTheirPlaces) {
    auto group = newCenteredMultilineText({"Rompecabezas", "Ajustes"}, "PrintBold", 12);
    std::vector<eng::Object*> visited;
    loopGroup(*group, [&](eng::Object& line) {
        visited.push_back(&line);
        auto& text = static_cast<eng::Text&>(line);
        text.size = 10;
        // Called after the size is set, so that the measurements belong to the new size.
        text.measure();
    });
    ASSERT_EQ(visited.size(), 2u);
    // Compares addresses: the callback gets the group's own children, in their order, not copies.
    EXPECT_EQ(visited[0], group->children()[0].get());
    EXPECT_EQ(visited[1], group->children()[1].get());
    EXPECT_EQ(lineYs(*group), (std::vector<float>{-12, 0}));
}

TEST_F(CenteredText, LoopGroupOnAnEmptyGroupCallsNothing) {
    // No lines still give a real group without children, so callers need no special case.
    auto group = newCenteredMultilineText({}, "PrintBold", 12);
    EXPECT_EQ(group->numChildren(), 0u);
    int calls = 0;
    loopGroup(*group, [&](eng::Object&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace

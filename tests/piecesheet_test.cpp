// Piece sheets: the 2x and 4x sheets are exact multiples of the 1x sheet, the
// lookup finds the right module, and every frame holds its cell with room for tabs.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <stdexcept>

#include "play/piecesheet.h"

namespace {

using play::PieceSheet;
using play::pieceSheet;
using SheetAccessor = const PieceSheet& (*)();

// Every sheet can be reached in two ways, through its module's own getSheet and through pieceSheet
// with a count and a factor, and the tests hold the two against each other. The factor 1 sheets
// serve as the base: the larger ones must be exact multiples of them, so the geometry of cells and
// tabs is checked on the base alone. Lookups are compared by address, which also shows that no two
// modules share a record.
struct SheetModule {
    int count, factor;
    SheetAccessor getSheet;
};

// Each count and factor is paired by hand with the function that must serve it. A new sheet needs
// a row here, or neither the multiple test nor the lookup test will cover it.
const SheetModule kModules[] = {
    {9, 1, play::piece9::getSheet},     {9, 2, play::piece9_2x::getSheet},   {9, 4, play::piece9_4x::getSheet},
    {12, 1, play::piece12::getSheet},   {12, 2, play::piece12_2x::getSheet}, {12, 4, play::piece12_4x::getSheet},
    {16, 1, play::piece16::getSheet},   {16, 2, play::piece16_2x::getSheet}, {16, 4, play::piece16_4x::getSheet},
    {20, 1, play::piece20::getSheet},   {20, 2, play::piece20_2x::getSheet}, {20, 4, play::piece20_4x::getSheet},
    {24, 1, play::piece24::getSheet},   {24, 2, play::piece24_2x::getSheet}, {24, 4, play::piece24_4x::getSheet},
};

struct Grid {
    int count, columns, rows;
};
// Columns times rows gives the count, and frames run along the rows, so these shapes fix which
// cell each frame belongs to.
const Grid kGrids[] = {{9, 3, 3}, {12, 4, 3}, {16, 4, 4}, {20, 5, 4}, {24, 6, 4}};

TEST(PieceSheet, EveryFactorIsTheOneTimesTableMultiplied) {
    for (const SheetModule& m : kModules) {
        SCOPED_TRACE(testing::Message() << m.count << " pieces, factor " << m.factor);
        const PieceSheet& base = pieceSheet(m.count, 1);
        const PieceSheet& sheet = m.getSheet();
        EXPECT_EQ(sheet.sheetContentWidth, 385 * m.factor);
        EXPECT_EQ(sheet.sheetContentHeight, 320 * m.factor);
        // Both sizes are asserted before the loop, which indexes the two frame lists together.
        ASSERT_EQ(sheet.frames.size(), static_cast<std::size_t>(m.count));
        ASSERT_EQ(base.frames.size(), sheet.frames.size());
        for (std::size_t k = 0; k < sheet.frames.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "frame " << k + 1);
            // Equality is exact, so a larger sheet may not round or adjust a frame by itself: a
            // width of 120 at factor 1 has to be 480 at factor 4.
            EXPECT_EQ(sheet.frames[k].x, base.frames[k].x * m.factor);
            EXPECT_EQ(sheet.frames[k].y, base.frames[k].y * m.factor);
            EXPECT_EQ(sheet.frames[k].width, base.frames[k].width * m.factor);
            EXPECT_EQ(sheet.frames[k].height, base.frames[k].height * m.factor);
        }
    }
}

TEST(PieceSheet, LookupGivesEachModuleItsOwnRecordEveryTime) {
    std::set<const PieceSheet*> records;
    for (const SheetModule& m : kModules) {
        SCOPED_TRACE(testing::Message() << m.count << " pieces, factor " << m.factor);
        // Compares addresses, not contents, so a lookup that returned an equal copy would fail.
        EXPECT_EQ(&pieceSheet(m.count, m.factor), &m.getSheet());
        records.insert(&m.getSheet());
    }
    // The set keeps each address once, so two modules sharing a record would leave fewer entries
    // than there are rows.
    EXPECT_EQ(records.size(), std::size(kModules)) << "two modules share one record";
    // Divided by 4, this frame is at 265, 200 and measures 120 x 160. It ends at 385 across, the
    // picture's edge, and at 360 down.
    const play::SheetFrame& last = pieceSheet(24, 4).frames.back();
    EXPECT_EQ(last.x, 1060);
    EXPECT_EQ(last.y, 800);
    EXPECT_EQ(last.width, 480);
    EXPECT_EQ(last.height, 640);
}

TEST(PieceSheet, UnknownCountOrFactorIsRefused) {
    // The first three pairs have a wrong count with a valid factor, the last three a valid count
    // with a wrong factor, so each argument is shown to be checked by itself.
    const int bad[][2] = {{10, 2}, {0, 1}, {-9, 2}, {9, 3}, {24, 0}, {16, 8}};
    for (const auto& b : bad)
        EXPECT_THROW(pieceSheet(b[0], b[1]), std::out_of_range) << b[0] << " pieces, factor " << b[1];
    // 8 and 10 surround the smallest count and 25 follows the largest. -12 shows that the sign
    // matters.
    for (int count : {0, 8, 10, 25, -12}) EXPECT_FALSE(play::isPieceCount(count)) << count;
    for (const Grid& g : kGrids) EXPECT_TRUE(play::isPieceCount(g.count)) << g.count;
}

// Each frame holds its cell of the even grid with at least 24 units to spare
// towards every neighbour, and lies flush with the picture's outer edges;
// the bottom rows of 20 and 24 pieces alone reach 40 units below the picture.
TEST(PieceSheet, FramesHoldTheirCellsWithRoomForTabs) {
    for (const Grid& g : kGrids) {
        const PieceSheet& sheet = pieceSheet(g.count, 1);
        // Kept as doubles because the cells need not be whole units: 385 / 6 is about 64.17.
        const double cellWidth = 385.0 / g.columns, cellHeight = 320.0 / g.rows;
        for (int k = 1; k <= g.count; ++k) {
            SCOPED_TRACE(testing::Message() << g.count << " pieces, frame " << k);
            const play::SheetFrame& f = sheet.frames[static_cast<std::size_t>(k - 1)];
            // k counts from 1, so it is lowered before dividing: frame 8 of 24 is in column 1, row
            // 1, both counted from 0.
            const int col = (k - 1) % g.columns, row = (k - 1) / g.columns;
            const int right = f.x + f.width, bottom = f.y + f.height;
            if (col == 0) {
                EXPECT_EQ(f.x, 0);
            } else {
                // For frame 24 of 24, column 5 begins at about 320.8, so the frame may start no
                // later than 296.8; it starts at 265.
                EXPECT_LE(f.x, col * cellWidth - 24);
            }
            if (col == g.columns - 1) {
                EXPECT_EQ(right, 385);
            } else {
                // In the first column of 24 pieces the cell ends at about 64.2, so the frame has
                // to reach at least 88.2.
                EXPECT_GE(right, (col + 1) * cellWidth + 24);
            }
            if (row == 0) {
                EXPECT_EQ(f.y, 0);
            } else {
                EXPECT_LE(f.y, row * cellHeight - 24);
            }
            if (row < g.rows - 1) {
                EXPECT_GE(bottom, (row + 1) * cellHeight + 24);
            } else {
                // 360 is deliberately more than the 320 given as sheetContentHeight at factor 1,
                // so code using these frames cannot assume that they end inside the sheet.
                EXPECT_EQ(bottom, g.count >= 20 ? 360 : 320);
            }
        }
    }
}

}  // namespace

// Per-piece tables: they agree with the piece sheets, their anchors with their
// reference offsets, and a piece set on its target point covers its own part
// of the picture behind the board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "play/pieces.h"
#include "play/piecesheet.h"

namespace {

using play::PieceRow;
using play::PieceTable;
using play::pieceTable;

// The tests walk the five piece counts and hold each table against three things: facts written out
// here, the piece sheet at factor 1, and the geometry of a 385 x 320 picture. Pieces are numbered
// from 1 along the rows, while a sheet's frames are indexed from 0. A piece's anchor is a fraction
// of its frame and sits on the target point, and the placement test works the frame's edges back
// from that. The last test pins single values that do not follow an even grid.
struct CountFacts {
    int count, columns, rows;
    double trayScale;
};
// Columns times rows must give the count, as in 6 * 4 = 24. The tray scales are compared exactly,
// so the table has to hold the same doubles as these literals.
const CountFacts kCounts[] = {{9, 3, 3, 0.2}, {12, 4, 3, 0.25}, {16, 4, 4, 0.25}, {20, 5, 4, 0.25}, {24, 6, 4, 0.3}};

TEST(PieceTable, MatchesItsPieceSheetGridAndTrayScale) {
    for (const CountFacts& c : kCounts) {
        SCOPED_TRACE(testing::Message() << c.count << " pieces");
        const PieceTable& table = pieceTable(c.count);
        EXPECT_EQ(table.pieceCount, c.count);
        EXPECT_EQ(table.columns, c.columns);
        EXPECT_EQ(table.rows, c.rows);
        EXPECT_EQ(table.trayScale, c.trayScale);
        const play::PieceSheet& sheet = play::pieceSheet(c.count, 1);
        // Stops here if the sizes differ, since the loop below indexes the sheet's frames by piece
        // number.
        ASSERT_EQ(table.pieces.size(), sheet.frames.size());
        for (int k = 1; k <= c.count; ++k) {
            SCOPED_TRACE(testing::Message() << "piece " << k);
            const play::SheetFrame& frame = sheet.frames[static_cast<std::size_t>(k - 1)];
            const play::SheetFrame& own = table.piece(k).frame;
            EXPECT_EQ(own.x, frame.x);
            EXPECT_EQ(own.y, frame.y);
            EXPECT_EQ(own.width, frame.width);
            EXPECT_EQ(own.height, frame.height);
        }
    }
    // A count without a table throws rather than falling back to a neighbouring one.
    EXPECT_THROW(pieceTable(10), std::out_of_range);
    EXPECT_THROW(pieceTable(0), std::out_of_range);
}

// The anchors are the stored 16-digit decimals of 0.5 + offset / size.
TEST(PieceTable, AnchorsAreTheReferenceOffsetsAsStoredDecimals) {
    for (const CountFacts& c : kCounts) {
        const PieceTable& table = pieceTable(c.count);
        for (int k = 1; k <= c.count; ++k) {
            SCOPED_TRACE(testing::Message() << c.count << " pieces, piece " << k);
            const PieceRow& p = table.piece(k);
            // Piece 24 of 24 has a frame 120 wide and an offset of 18, so its anchor is 0.5 + 18 /
            // 120 = 0.65. The small tolerance allows for the rounding to 16 digits.
            EXPECT_NEAR(p.anchorAcross, 0.5 + double(p.referenceOffset.across) / p.frame.width, 1e-15);
            EXPECT_NEAR(p.anchorDown, 0.5 + double(p.referenceOffset.down) / p.frame.height, 1e-15);
            for (double anchor : {p.anchorAcross, p.anchorDown}) {
                char text[32];
                std::snprintf(text, sizeof text, "%.16g", anchor);
                // An arbitrary double can need 17 significant digits to survive printing and
                // reading. Coming back equal from 16 shows that the value is the double nearest to
                // a 16-digit decimal, so a freshly computed anchor may fail here.
                EXPECT_EQ(std::stod(text), anchor) << text;
            }
        }
    }
}

// Placed at full size on its target point, a piece's frame lies exactly over
// its part of the help picture (top-left (95.5, 0)) down, and half a unit off
// across; piece 24 of 24 lies 1.5 units to the right.
TEST(PieceTable, PlacedPiecesLieOverTheirPartOfThePicture) {
    for (const CountFacts& c : kCounts) {
        const PieceTable& table = pieceTable(c.count);
        for (int k = 1; k <= c.count; ++k) {
            SCOPED_TRACE(testing::Message() << c.count << " pieces, piece " << k);
            const PieceRow& p = table.piece(k);
            const double left = p.targetPoint.x - p.anchorAcross * p.frame.width;
            const double top = p.targetPoint.y - p.anchorDown * p.frame.height;
            EXPECT_NEAR(top, p.frame.y, 1e-9);
            // For piece 24 of 24 the target is 440 and the anchor 0.65 of 120, so the left edge is
            // at 440 - 78 = 362. Its part of the picture begins at 95.5 + 265 = 360.5, which
            // leaves 1.5.
            const double across = left - (95.5 + p.frame.x);
            if (c.count == 24) {
                // With 24 pieces the half unit may fall to either side, so its sign is dropped,
                // except for the last piece, whose 1.5 must be to the right.
                EXPECT_NEAR(k == 24 ? across : std::abs(across), k == 24 ? 1.5 : 0.5, 1e-9);
            } else {
                // The other counts lean one way throughout: right for 20 pieces, left for 9, 12
                // and 16.
                EXPECT_NEAR(across, c.count == 20 ? 0.5 : -0.5, 1e-9);
            }
        }
    }
}

// The mask offset is measured from the middle of the frame, and the result is compared with the
// middle of the piece's even cell. For piece 24 of 24 that is 5.5 * 385 / 6, about 352.9, across
// and 3.5 * 80 = 280 down. Tabs make frames lopsided, hence the 9 units of play.
TEST(PieceTable, MaskCentresLieNearTheirCells) {
    for (const CountFacts& c : kCounts) {
        const PieceTable& table = pieceTable(c.count);
        for (int k = 1; k <= c.count; ++k) {
            SCOPED_TRACE(testing::Message() << c.count << " pieces, piece " << k);
            const PieceRow& p = table.piece(k);
            const double centreX = p.frame.x + p.frame.width / 2.0 + p.maskOffset.across;
            const double centreY = p.frame.y + p.frame.height / 2.0 + p.maskOffset.down;
            const double cellX = (table.columnOf(k) + 0.5) * 385.0 / c.columns;
            const double cellY = (table.rowOf(k) + 0.5) * 320.0 / c.rows;
            EXPECT_LE(std::abs(centreX - cellX), 9.0);
            EXPECT_LE(std::abs(centreY - cellY), 9.0);
        }
    }
}

// These values must not be smoothed into a formula. Pieces 18 and 24 share the last column yet
// have offsets 19 and 18. The rows of 16 pieces step by 90, 40 and 90 although the cells are 80
// high, and the columns of 20 step by 70, 80, 80 and 70 although the cells are 77 wide.
TEST(PieceTable, KeepsTheIrregularGivenValues) {
    const PieceTable& t24 = pieceTable(24);
    EXPECT_EQ(t24.piece(1).referenceOffset.across, -20);
    EXPECT_EQ(t24.piece(1).referenceOffset.down, -19);
    EXPECT_EQ(t24.piece(1).targetPoint.x, 136);
    EXPECT_EQ(t24.piece(1).targetPoint.y, 41);
    EXPECT_EQ(t24.piece(24).referenceOffset.across, 18);
    EXPECT_EQ(t24.piece(18).referenceOffset.across, 19);
    EXPECT_EQ(t24.piece(24).targetPoint.x, 440);
    const int rows16[] = {50, 140, 180, 270};
    const int columns20[] = {140, 210, 290, 370, 440};
    // r * 4 + 1 is the first piece of each row: 1, 5, 9 and 13.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(pieceTable(16).piece(r * 4 + 1).targetPoint.y, rows16[r]);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(pieceTable(20).piece(c + 1).targetPoint.x, columns20[c]);
}

}  // namespace

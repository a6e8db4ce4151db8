#pragma once
// The piece sheets: for each piece count and sheet factor, the rectangles of
// the slot photo from which the pieces are cut. Frame k (counted from 1, stored
// at index k - 1) is piece k. Every number is in sheet units.
#include <vector>

namespace play {

struct SheetFrame {
    int x, y, width, height;
};

struct PieceSheet {
    std::vector<SheetFrame> frames;
    int sheetContentWidth, sheetContentHeight;
};

// One accessor per sheet; each returns the same record on every call.
namespace piece9 { const PieceSheet& getSheet(); }
namespace piece9_2x { const PieceSheet& getSheet(); }
namespace piece9_4x { const PieceSheet& getSheet(); }
namespace piece12 { const PieceSheet& getSheet(); }
namespace piece12_2x { const PieceSheet& getSheet(); }
namespace piece12_4x { const PieceSheet& getSheet(); }
namespace piece16 { const PieceSheet& getSheet(); }
namespace piece16_2x { const PieceSheet& getSheet(); }
namespace piece16_4x { const PieceSheet& getSheet(); }
namespace piece20 { const PieceSheet& getSheet(); }
namespace piece20_2x { const PieceSheet& getSheet(); }
namespace piece20_4x { const PieceSheet& getSheet(); }
namespace piece24 { const PieceSheet& getSheet(); }
namespace piece24_2x { const PieceSheet& getSheet(); }
namespace piece24_4x { const PieceSheet& getSheet(); }

// The piece counts the game offers, smallest first.
inline constexpr int kPieceCounts[] = {9, 12, 16, 20, 24};
bool isPieceCount(int count);

// The sheet for a piece count (9, 12, 16, 20, 24) and a sheet factor (1, 2, 4).
// Throws std::out_of_range for any other count or factor.
const PieceSheet& pieceSheet(int count, int factor);

}  // namespace play

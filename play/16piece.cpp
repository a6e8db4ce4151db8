// Piece sheet `16piece`: the 16 frames of the 16-piece cut at sheet factor 1.
#include "play/piecesheet.h"

namespace play::piece16 {

// The sheet is built on the first call and lives until the program ends, so callers may keep the
// reference.
const PieceSheet& getSheet() {
    // Order matters, as piece k is read at index k - 1. Neighbouring frames overlap: frame 1 spans
    // 0 to 140 across, frame 2 starts at 50.
    static const PieceSheet sheet{
        {
            {0, 0, 140, 140},  // 1
            {50, 0, 200, 140},  // 2
            {145, 0, 200, 140},  // 3
            {245, 0, 140, 140},  // 4
            {0, 40, 140, 200},  // 5
            {50, 40, 200, 200},  // 6
            {145, 40, 200, 200},  // 7
            {245, 40, 140, 200},  // 8
            {0, 120, 140, 180},  // 9
            {50, 120, 180, 180},  // 10
            {145, 120, 180, 180},  // 11
            {245, 120, 140, 180},  // 12
            {0, 180, 140, 140},  // 13
            {50, 180, 180, 140},  // 14
            {145, 180, 180, 140},  // 15
            {245, 180, 140, 140},  // 16
        },
        385,
        320,
    };
    return sheet;
}

}  // namespace play::piece16

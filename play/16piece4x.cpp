// Piece sheet `16piece4x`: the 16 frames of the 16-piece cut at sheet factor 4.
#include "play/piecesheet.h"

namespace play::piece16_4x {

// At the 4x set's display scale of 0.25, a 560-unit frame shows as 140 content units, the same
// size as at the other factors.
const PieceSheet& getSheet() {
    // Frames must stay inside the sheet size given last: frame 16 ends exactly on it, at 980 + 560
    // = 1540 and 720 + 560 = 1280.
    static const PieceSheet sheet{
        {
            {0, 0, 560, 560},  // 1
            {200, 0, 800, 560},  // 2
            {580, 0, 800, 560},  // 3
            {980, 0, 560, 560},  // 4
            {0, 160, 560, 800},  // 5
            {200, 160, 800, 800},  // 6
            {580, 160, 800, 800},  // 7
            {980, 160, 560, 800},  // 8
            {0, 480, 560, 720},  // 9
            {200, 480, 720, 720},  // 10
            {580, 480, 720, 720},  // 11
            {980, 480, 560, 720},  // 12
            {0, 720, 560, 560},  // 13
            {200, 720, 720, 560},  // 14
            {580, 720, 720, 560},  // 15
            {980, 720, 560, 560},  // 16
        },
        1540,
        1280,
    };
    return sheet;
}

}  // namespace play::piece16_4x

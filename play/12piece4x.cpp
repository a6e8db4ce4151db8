// Piece sheet `12piece4x`: the 12 frames of the 12-piece cut at sheet factor 4.
#include "play/piecesheet.h"

namespace play::piece12_4x {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 640, 640},  // 1
            {200, 0, 800, 640},  // 2
            {600, 0, 800, 640},  // 3
            {900, 0, 640, 640},  // 4
            {0, 160, 640, 880},  // 5
            {200, 160, 880, 880},  // 6
            {600, 160, 880, 880},  // 7
            {900, 160, 640, 880},  // 8
            {0, 640, 640, 640},  // 9
            {200, 640, 880, 640},  // 10
            {600, 640, 880, 640},  // 11
            {900, 640, 640, 640},  // 12
        },
        1540,
        1280,
    };
    return sheet;
}

}  // namespace play::piece12_4x

// Piece sheet `9piece4x`: the 9 frames of the 9-piece cut at sheet factor 4.
#include "play/piecesheet.h"

namespace play::piece9_4x {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 640, 640},  // 1
            {280, 0, 960, 640},  // 2
            {900, 0, 640, 640},  // 3
            {0, 160, 720, 960},  // 4
            {280, 160, 960, 960},  // 5
            {820, 160, 720, 960},  // 6
            {0, 640, 640, 640},  // 7
            {280, 640, 960, 640},  // 8
            {900, 640, 640, 640},  // 9
        },
        1540,
        1280,
    };
    return sheet;
}

}  // namespace play::piece9_4x

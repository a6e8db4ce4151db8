// Piece sheet `9piece`: the 9 frames of the 9-piece cut at sheet factor 1.
#include "play/piecesheet.h"

namespace play::piece9 {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 160, 160},  // 1
            {70, 0, 240, 160},  // 2
            {225, 0, 160, 160},  // 3
            {0, 40, 180, 240},  // 4
            {70, 40, 240, 240},  // 5
            {205, 40, 180, 240},  // 6
            {0, 160, 160, 160},  // 7
            {70, 160, 240, 160},  // 8
            {225, 160, 160, 160},  // 9
        },
        385,
        320,
    };
    return sheet;
}

}  // namespace play::piece9

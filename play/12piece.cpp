// Piece sheet `12piece`: the 12 frames of the 12-piece cut at sheet factor 1.
#include "play/piecesheet.h"

namespace play::piece12 {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 160, 160},  // 1
            {50, 0, 200, 160},  // 2
            {150, 0, 200, 160},  // 3
            {225, 0, 160, 160},  // 4
            {0, 40, 160, 220},  // 5
            {50, 40, 220, 220},  // 6
            {150, 40, 220, 220},  // 7
            {225, 40, 160, 220},  // 8
            {0, 160, 160, 160},  // 9
            {50, 160, 220, 160},  // 10
            {150, 160, 220, 160},  // 11
            {225, 160, 160, 160},  // 12
        },
        385,
        320,
    };
    return sheet;
}

}  // namespace play::piece12

// Piece sheet `12piece2x`: the 12 frames of the 12-piece cut at sheet factor 2.
#include "play/piecesheet.h"

namespace play::piece12_2x {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 320, 320},  // 1
            {100, 0, 400, 320},  // 2
            {300, 0, 400, 320},  // 3
            {450, 0, 320, 320},  // 4
            {0, 80, 320, 440},  // 5
            {100, 80, 440, 440},  // 6
            {300, 80, 440, 440},  // 7
            {450, 80, 320, 440},  // 8
            {0, 320, 320, 320},  // 9
            {100, 320, 440, 320},  // 10
            {300, 320, 440, 320},  // 11
            {450, 320, 320, 320},  // 12
        },
        770,
        640,
    };
    return sheet;
}

}  // namespace play::piece12_2x

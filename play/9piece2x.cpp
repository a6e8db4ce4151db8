// Piece sheet `9piece2x`: the 9 frames of the 9-piece cut at sheet factor 2.
#include "play/piecesheet.h"

namespace play::piece9_2x {

const PieceSheet& getSheet() {
    static const PieceSheet sheet{
        {
            {0, 0, 320, 320},  // 1
            {140, 0, 480, 320},  // 2
            {450, 0, 320, 320},  // 3
            {0, 80, 360, 480},  // 4
            {140, 80, 480, 480},  // 5
            {410, 80, 360, 480},  // 6
            {0, 320, 320, 320},  // 7
            {140, 320, 480, 320},  // 8
            {450, 320, 320, 320},  // 9
        },
        770,
        640,
    };
    return sheet;
}

}  // namespace play::piece9_2x

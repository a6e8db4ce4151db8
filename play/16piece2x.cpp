// Piece sheet `16piece2x`: the 16 frames of the 16-piece cut at sheet factor 2.
#include "play/piecesheet.h"

namespace play::piece16_2x {

// Each number is twice its factor 1 counterpart: frame 3 starts at 145 there and at 290 here.
const PieceSheet& getSheet() {
    // A change to one factor's frames needs the same change in the others, or pieces would be cut
    // differently on screens that take another set.
    static const PieceSheet sheet{
        {
            {0, 0, 280, 280},  // 1
            {100, 0, 400, 280},  // 2
            {290, 0, 400, 280},  // 3
            {490, 0, 280, 280},  // 4
            {0, 80, 280, 400},  // 5
            {100, 80, 400, 400},  // 6
            {290, 80, 400, 400},  // 7
            {490, 80, 280, 400},  // 8
            {0, 240, 280, 360},  // 9
            {100, 240, 360, 360},  // 10
            {290, 240, 360, 360},  // 11
            {490, 240, 280, 360},  // 12
            {0, 360, 280, 280},  // 13
            {100, 360, 360, 280},  // 14
            {290, 360, 360, 280},  // 15
            {490, 360, 280, 280},  // 16
        },
        770,
        640,
    };
    return sheet;
}

}  // namespace play::piece16_2x

// Finds the piece sheet for a piece count and sheet factor.
#include "play/piecesheet.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace play {

bool isPieceCount(int count) {
    return std::find(std::begin(kPieceCounts), std::end(kPieceCounts), count) != std::end(kPieceCounts);
}

namespace {

using SheetAccessor = const PieceSheet& (*)();

// Holds accessors rather than sheets, so a sheet is built only once it is asked for.
struct SheetEntry {
    int count;
    SheetAccessor factor1, factor2, factor4;
};

// Keep one row for each count in kPieceCounts; a count accepted by isPieceCount but absent here
// would make pieceSheet throw.
constexpr SheetEntry kSheets[] = {
    {9, piece9::getSheet, piece9_2x::getSheet, piece9_4x::getSheet},
    {12, piece12::getSheet, piece12_2x::getSheet, piece12_4x::getSheet},
    {16, piece16::getSheet, piece16_2x::getSheet, piece16_4x::getSheet},
    {20, piece20::getSheet, piece20_2x::getSheet, piece20_4x::getSheet},
    {24, piece24::getSheet, piece24_2x::getSheet, piece24_4x::getSheet},
};

}  // namespace

// For 16 pieces at factor 2, the rows for 9 and 12 are skipped and piece16_2x::getSheet is called.
const PieceSheet& pieceSheet(int count, int factor) {
    for (const SheetEntry& entry : kSheets) {
        if (entry.count != count) continue;
        switch (factor) {
            case 1: return entry.factor1();
            case 2: return entry.factor2();
            case 4: return entry.factor4();
            // Leaves only the switch; no later row has the same count, so the loop runs out and
            // reaches the throw.
            default: break;
        }
    }
    throw std::out_of_range("no piece sheet for " + std::to_string(count) + " pieces at factor " +
                            std::to_string(factor));
}

}  // namespace play

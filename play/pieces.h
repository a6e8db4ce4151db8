#pragma once
// The per-piece data of every piece count: where each piece is held (its
// reference point), where it belongs on the board (its target point), how its
// mask lies over its image (mask offset), and how small it sits in the tray.
// All values are given, not computed; positions and offsets are content units.
#include <vector>

#include "play/piecesheet.h"

namespace play {

struct ContentOffset {
    int across, down;
};

struct ContentPoint {
    int x, y;
};

struct PieceRow {
    SheetFrame frame;              // the factor-1 frame of the piece sheet
    double anchorAcross;           // reference point as fractions of the image's size
    double anchorDown;
    ContentOffset referenceOffset;  // reference point from the frame's centre, at full size
    ContentPoint targetPoint;       // where the reference point lies once the piece is placed
    ContentOffset maskOffset;       // mask centre from the image's centre, at full size
};

struct PieceTable {
    int pieceCount;
    int columns, rows;      // pieces are numbered row by row from the top-left
    double trayScale;       // T: a tray piece is drawn at T x the display scale
    std::vector<PieceRow> pieces;  // piece k at index k - 1

    const PieceRow& piece(int k) const { return pieces.at(static_cast<std::size_t>(k - 1)); }
    int columnOf(int k) const { return (k - 1) % columns; }  // from 0, left to right
    int rowOf(int k) const { return (k - 1) / columns; }     // from 0, top to bottom
};

// The table for 9, 12, 16, 20 or 24 pieces; throws std::out_of_range otherwise.
const PieceTable& pieceTable(int count);

}  // namespace play

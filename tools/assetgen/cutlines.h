#pragma once
// The jigsaw cut lines of each piece count, shared by the piece masks and the
// outline overlays so that both show the same shapes.
//
// Everything here is in outline coordinates: content units with the origin at
// the outline overlay's top-left corner, which lies at board point (96, 0) in
// play. The pieces are cut where they lie once placed, so the masks of
// neighbours meet exactly even where their target points put their pictures
// half a unit apart.
#include <cairo.h>

#include <vector>

#include "play/pieces.h"

namespace assetgen {

struct Point {
    double x, y;
};

// A cubic Bézier segment that starts where the previous one ended.
struct CurveSegment {
    Point control1, control2, end;
};

// A cut line drawn from its start through its segments. Vertical cuts run
// top to bottom, horizontal cuts left to right; both reach well past the
// picture so that they split the whole board.
struct CutLine {
    Point start;
    std::vector<CurveSegment> segments;
};

// The picture's edges as one piece shows them once placed.
struct PictureEdges {
    double left, right, top, bottom;
};

struct PuzzleCuts {
    int pieceCount = 0;
    int columns = 0, rows = 0;
    std::vector<CutLine> verticalCuts;    // cut c lies between columns c and c + 1 (from 0)
    std::vector<CutLine> horizontalCuts;  // cut r lies between rows r and r + 1 (from 0)
    std::vector<PictureEdges> pictureEdges;  // piece k at index k - 1
    PictureEdges board;  // the outermost edges over all pieces
};

// Where one unit of the slot photo lands for a placed piece, as the shift from
// photo coordinates to outline coordinates.
struct PlacementShift {
    double across, down;
};
PlacementShift placementShift(const play::PieceRow& piece);

// The outline overlay's top-left corner on the board.
inline constexpr double kOutlineLeft = 96;
inline constexpr double kOutlineTop = 0;
inline constexpr int kOutlineWidth = 388;
inline constexpr int kOutlineHeight = 320;

// The cuts of 9, 12, 16, 20 or 24 pieces. The same count always gives the
// same cuts: tab sides and sizes come from a fixed-seed generator.
PuzzleCuts puzzleCuts(int pieceCount);

// Adds the cut line to cr's current path, starting a new sub-path at its start.
void traceCutLine(cairo_t* cr, const CutLine& line);

}  // namespace assetgen

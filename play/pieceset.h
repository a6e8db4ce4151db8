#pragma once
// The piece set a visit plays with: the piece sheets and masks made at twice
// or four times the content size, chosen by how much of the content one
// device pixel covers, so a piece is cut at about the screen's own density.

namespace play {

struct PieceSet {
    int sheetFactor;      // F: sheet units per content unit
    double displayScale;  // S = 1 / F: the scale of a piece at full size
    const char* maskSuffix;
};

inline constexpr PieceSet kPieceSet2x{2, 0.5, "@2x"};
inline constexpr PieceSet kPieceSet4x{4, 0.25, "@4x"};

// contentScale: content units per device pixel. Dense screens (at most 0.35,
// about 2.86 device pixels per unit) take the 4x set; every other screen,
// however coarse, the 2x set.
inline PieceSet pieceSetFor(double contentScale) { return contentScale <= 0.35 ? kPieceSet4x : kPieceSet2x; }

}  // namespace play

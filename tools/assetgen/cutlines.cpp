// Jigsaw cut lines: one straight line per column and row boundary, carrying one
// round tab per cell edge. Each tab bulges into one of the two neighbours, so
// one piece's tab is the other's blank, drawn from the very same curve.
#include "tools/assetgen/cutlines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPhotoWidth = 385;
constexpr double kPhotoHeight = 320;
// Cut lines run this far past the picture so that they split the whole board.
constexpr double kReach = 1000;
// Tab height as a share of its edge, and the room a tab leaves inside the frame
// of the piece that carries it, so antialiased edges stay inside the image too.
constexpr double kTabShare = 0.27;
constexpr double kFrameRoom = 2;
// The circle a cubic Bézier quarter arc approximates best.
constexpr double kArc = 0.5522847498;

// Small deterministic generator, the same on every platform and library.
class TabDice {
public:
    explicit TabDice(std::uint64_t seed) : state_(seed) {}
    double between(double low, double high) { return low + (high - low) * unit(); }
    int side() { return unit() < 0.5 ? -1 : 1; }

private:
    double unit() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    std::uint64_t state_;
};

// One tab, in edge-local units: along the edge from its start, and outward.
struct Tab {
    double centre;      // along the edge
    double height;      // how far the tab reaches beyond the edge
    double headRadius;  // radius of the round head
    int side;           // +1: towards +x (vertical cut) or +y (horizontal cut)
};

// Draws cut lines along an axis-parallel edge, mapping edge-local (along,
// outward) units to outline coordinates.
class EdgeDrawer {
public:
    EdgeDrawer(CutLine& line, Point from, Point to) : line_(line), from_(from) {
        const double dx = to.x - from.x, dy = to.y - from.y;
        length_ = dx != 0 ? std::abs(dx) : std::abs(dy);
        along_ = {dx / length_, dy / length_};
        outward_ = {along_.y, along_.x};
    }

    double length() const { return length_; }

    void straightTo(double along) {
        const Point a = current_;
        const Point b{along, 0};
        curve({a.x + (b.x - a.x) / 3, 0}, {a.x + 2 * (b.x - a.x) / 3, 0}, b);
    }

    void tab(const Tab& t) {
        const double c = t.centre, h = t.height, r = t.headRadius;
        const double s = t.side;
        const double headCentre = h - r;
        const double neckControl = 0.24 * h;
        straightTo(c - 1.5 * r);
        // Left neck: pulled in below the head, then up into the head's side.
        curve({c + 0.2 * r, 0}, {c - r, s * neckControl}, {c - r, s * headCentre});
        // Round head over the top.
        curve({c - r, s * (headCentre + kArc * r)}, {c - kArc * r, s * h}, {c, s * h});
        curve({c + kArc * r, s * h}, {c + r, s * (headCentre + kArc * r)}, {c + r, s * headCentre});
        // Right neck, the mirror of the left.
        curve({c + r, s * neckControl}, {c - 0.2 * r, 0}, {c + 1.5 * r, 0});
    }

    void finish() { straightTo(length_); }

private:
    Point toOutline(Point local) const {
        return {from_.x + local.x * along_.x + local.y * outward_.x,
                from_.y + local.x * along_.y + local.y * outward_.y};
    }
    void curve(Point c1, Point c2, Point end) {
        line_.segments.push_back({toOutline(c1), toOutline(c2), toOutline(end)});
        current_ = end;
    }

    CutLine& line_;
    Point from_;
    Point along_{}, outward_{};
    double length_ = 0;
    Point current_{0, 0};
};

Tab rollTab(TabDice& dice, double edgeLength, double room) {
    Tab t{};
    t.side = dice.side();
    t.centre = edgeLength * (0.5 + dice.between(-0.05, 0.05));
    t.height = std::min(kTabShare * edgeLength, room - kFrameRoom) * dice.between(0.92, 1.0);
    t.headRadius = 0.42 * t.height * dice.between(0.95, 1.05);
    return t;
}

double frameLeft(const play::PieceRow& p) { return p.frame.x + placementShift(p).across; }
double frameRight(const play::PieceRow& p) { return p.frame.x + p.frame.width + placementShift(p).across; }
double frameTop(const play::PieceRow& p) { return p.frame.y + placementShift(p).down; }
double frameBottom(const play::PieceRow& p) { return p.frame.y + p.frame.height + placementShift(p).down; }

// A cut between two columns lies at the even division of the photo, moved as
// the pieces on either side are moved when placed (their mean, where they differ).
double verticalCutAt(const play::PieceTable& table, int cut) {
    double shift = 0;
    for (int row = 0; row < table.rows; ++row) {
        for (int col = cut; col <= cut + 1; ++col)
            shift += placementShift(table.piece(row * table.columns + col + 1)).across;
    }
    return kPhotoWidth * (cut + 1) / table.columns + shift / (2 * table.rows);
}

double horizontalCutAt(const play::PieceTable& table, int cut) {
    double shift = 0;
    for (int col = 0; col < table.columns; ++col) {
        for (int row = cut; row <= cut + 1; ++row)
            shift += placementShift(table.piece(row * table.columns + col + 1)).down;
    }
    return kPhotoHeight * (cut + 1) / table.rows + shift / (2 * table.columns);
}

}  // namespace

PlacementShift placementShift(const play::PieceRow& piece) {
    const auto& f = piece.frame;
    return {piece.targetPoint.x - piece.referenceOffset.across - f.width / 2.0 - f.x - kOutlineLeft,
            piece.targetPoint.y - piece.referenceOffset.down - f.height / 2.0 - f.y - kOutlineTop};
}

PuzzleCuts puzzleCuts(int pieceCount) {
    const play::PieceTable& table = play::pieceTable(pieceCount);
    PuzzleCuts cuts;
    cuts.pieceCount = pieceCount;
    cuts.columns = table.columns;
    cuts.rows = table.rows;

    for (const play::PieceRow& p : table.pieces) {
        const PlacementShift s = placementShift(p);
        cuts.pictureEdges.push_back({s.across, kPhotoWidth + s.across, s.down, kPhotoHeight + s.down});
    }
    cuts.board = cuts.pictureEdges.front();
    for (const PictureEdges& e : cuts.pictureEdges) {
        cuts.board.left = std::min(cuts.board.left, e.left);
        cuts.board.right = std::max(cuts.board.right, e.right);
        cuts.board.top = std::min(cuts.board.top, e.top);
        cuts.board.bottom = std::max(cuts.board.bottom, e.bottom);
    }

    std::vector<double> columnEdges{cuts.board.left}, rowEdges{cuts.board.top};
    for (int c = 0; c + 1 < table.columns; ++c) columnEdges.push_back(verticalCutAt(table, c));
    for (int r = 0; r + 1 < table.rows; ++r) rowEdges.push_back(horizontalCutAt(table, r));
    columnEdges.push_back(cuts.board.right);
    rowEdges.push_back(cuts.board.bottom);

    TabDice dice(0x5EED0000u + static_cast<std::uint64_t>(pieceCount));
    for (int c = 0; c + 1 < table.columns; ++c) {
        const double x = columnEdges[c + 1];
        CutLine line{{x, -kReach}, {}};
        EdgeDrawer(line, {x, -kReach}, {x, rowEdges.front()}).finish();
        for (int r = 0; r < table.rows; ++r) {
            const auto& leftPiece = table.piece(r * table.columns + c + 1);
            const auto& rightPiece = table.piece(r * table.columns + c + 2);
            const double room = std::min(frameRight(leftPiece) - x, x - frameLeft(rightPiece));
            EdgeDrawer edge(line, {x, rowEdges[r]}, {x, rowEdges[r + 1]});
            edge.tab(rollTab(dice, edge.length(), room));
            edge.finish();
        }
        EdgeDrawer(line, {x, rowEdges.back()}, {x, kReach}).finish();
        cuts.verticalCuts.push_back(std::move(line));
    }
    for (int r = 0; r + 1 < table.rows; ++r) {
        const double y = rowEdges[r + 1];
        CutLine line{{-kReach, y}, {}};
        EdgeDrawer(line, {-kReach, y}, {columnEdges.front(), y}).finish();
        for (int c = 0; c < table.columns; ++c) {
            const auto& upperPiece = table.piece(r * table.columns + c + 1);
            const auto& lowerPiece = table.piece((r + 1) * table.columns + c + 1);
            const double room = std::min(frameBottom(upperPiece) - y, y - frameTop(lowerPiece));
            EdgeDrawer edge(line, {columnEdges[c], y}, {columnEdges[c + 1], y});
            edge.tab(rollTab(dice, edge.length(), room));
            edge.finish();
        }
        EdgeDrawer(line, {columnEdges.back(), y}, {kReach, y}).finish();
        cuts.horizontalCuts.push_back(std::move(line));
    }
    return cuts;
}

void traceCutLine(cairo_t* cr, const CutLine& line) {
    cairo_move_to(cr, line.start.x, line.start.y);
    for (const CurveSegment& s : line.segments)
        cairo_curve_to(cr, s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.end.x, s.end.y);
}

}  // namespace assetgen

// Piece masks: <n>p<k>@2x.png and <n>p<k>@4x.png, 8-bit grayscale, white where
// the piece shows. Each mask has one pixel per unscaled image unit and spans
// (w + 2|mx|) x (h + 2|my|) content units around its centre, so it covers the
// whole frame image whatever its offset.
//
// The shapes are cut on the board where the pieces lie once placed: the
// coverage of every column band and row band is drawn once over the board,
// and each mask pixel reads the board pixel it lands on. Neighbouring masks
// therefore add up to exactly one along every cut.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/cutlines.h"
#include "tools/assetgen/generators.h"

namespace assetgen {

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr int kMaskFactors[] = {2, 4};
constexpr double kFar = 2000;

// Where a piece's mask lies on the board once placed, in outline coordinates.
struct MaskPlacement {
    Point centre;
    double halfWidth, halfHeight;  // content units
};

MaskPlacement maskPlacement(const play::PieceRow& p) {
    return {{p.targetPoint.x - p.referenceOffset.across + p.maskOffset.across - kOutlineLeft,
             p.targetPoint.y - p.referenceOffset.down + p.maskOffset.down - kOutlineTop},
            p.frame.width / 2.0 + std::abs(p.maskOffset.across),
            p.frame.height / 2.0 + std::abs(p.maskOffset.down)};
}

// The board area every mask of a piece count lands on, at `factor` pixels per
// content unit. Mask centres and sizes are whole units, so every mask pixel
// is exactly one board pixel.
struct BoardGrid {
    int factor;
    double left, top;  // outline coordinates of pixel (0, 0)'s top-left corner
    int width, height;

    double pixelLeft(int x) const { return left + static_cast<double>(x) / factor; }
    double pixelTop(int y) const { return top + static_cast<double>(y) / factor; }
};

BoardGrid boardGrid(const play::PieceTable& table, int factor) {
    double left = 0, top = 0, right = kOutlineWidth, bottom = kOutlineHeight;
    for (const play::PieceRow& p : table.pieces) {
        const MaskPlacement m = maskPlacement(p);
        left = std::min(left, m.centre.x - m.halfWidth);
        right = std::max(right, m.centre.x + m.halfWidth);
        top = std::min(top, m.centre.y - m.halfHeight);
        bottom = std::max(bottom, m.centre.y + m.halfHeight);
    }
    left = std::floor(left) - 1;
    top = std::floor(top) - 1;
    return {factor, left, top, static_cast<int>(std::ceil(right) + 1 - left) * factor,
            static_cast<int>(std::ceil(bottom) + 1 - top) * factor};
}

// Antialiased coverage of one side of a cut line over the board, 0 to 1.
class BandCoverage {
public:
    BandCoverage(const BoardGrid& grid, const CutLine& cut, bool vertical)
        : grid_(grid),
          surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, grid.width, grid.height),
                   cairo_surface_destroy) {
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot make a mask surface");
        ContextPtr cr(cairo_create(surface_.get()), cairo_destroy);
        cairo_scale(cr.get(), grid.factor, grid.factor);
        cairo_translate(cr.get(), -grid.left, -grid.top);
        traceCutLine(cr.get(), cut);
        const Point end = cut.segments.back().end;
        // Left of a vertical cut, above a horizontal one.
        if (vertical) {
            cairo_line_to(cr.get(), -kFar, end.y);
            cairo_line_to(cr.get(), -kFar, cut.start.y);
        } else {
            cairo_line_to(cr.get(), end.x, -kFar);
            cairo_line_to(cr.get(), cut.start.x, -kFar);
        }
        cairo_close_path(cr.get());
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
        cairo_fill(cr.get());
        cairo_surface_flush(surface_.get());
        data_ = cairo_image_surface_get_data(surface_.get());
        stride_ = cairo_image_surface_get_stride(surface_.get());
    }

    double at(int x, int y) const {
        if (x < 0 || y < 0 || x >= grid_.width || y >= grid_.height) return 0;
        return data_[static_cast<std::ptrdiff_t>(y) * stride_ + x] / 255.0;
    }

private:
    BoardGrid grid_;
    SurfacePtr surface_;
    const unsigned char* data_ = nullptr;
    int stride_ = 0;
};

// Share of the pixel [low, high] that lies at or beyond `edge`.
double shareBeyond(double low, double high, double edge) {
    return std::clamp((high - edge) / (high - low), 0.0, 1.0);
}

class PieceCutter {
public:
    PieceCutter(const play::PieceTable& table, const PuzzleCuts& cuts, int factor)
        : table_(table), cuts_(cuts), grid_(boardGrid(table, factor)) {
        for (const CutLine& cut : cuts.verticalCuts) leftOfCut_.emplace_back(grid_, cut, true);
        for (const CutLine& cut : cuts.horizontalCuts) aboveCut_.emplace_back(grid_, cut, false);
    }

    // How much of board pixel (x, y) belongs to piece k.
    double coverage(int k, int x, int y) const {
        const int col = table_.columnOf(k), row = table_.rowOf(k);
        const PictureEdges& edges = cuts_.pictureEdges[static_cast<std::size_t>(k - 1)];
        const double x0 = grid_.pixelLeft(x), x1 = grid_.pixelLeft(x + 1);
        const double y0 = grid_.pixelTop(y), y1 = grid_.pixelTop(y + 1);
        const double fromLeft = col == 0 ? shareBeyond(x0, x1, edges.left) : 1 - leftOfCut_[col - 1].at(x, y);
        const double toRight =
            col == table_.columns - 1 ? 1 - shareBeyond(x0, x1, edges.right) : leftOfCut_[col].at(x, y);
        const double fromTop = row == 0 ? shareBeyond(y0, y1, edges.top) : 1 - aboveCut_[row - 1].at(x, y);
        const double toBottom =
            row == table_.rows - 1 ? 1 - shareBeyond(y0, y1, edges.bottom) : aboveCut_[row].at(x, y);
        return fromLeft * toRight * fromTop * toBottom;
    }

    void writeMask(int k, const std::filesystem::path& file) const {
        const play::PieceRow& p = table_.piece(k);
        const int f = grid_.factor;
        const MaskPlacement m = maskPlacement(p);
        const int width = static_cast<int>(2 * m.halfWidth) * f;
        const int height = static_cast<int>(2 * m.halfHeight) * f;
        const int firstX = static_cast<int>((m.centre.x - m.halfWidth - grid_.left) * f);
        const int firstY = static_cast<int>((m.centre.y - m.halfHeight - grid_.top) * f);
        // The frame image within the mask, in mask pixels.
        const int imageLeft = (std::abs(p.maskOffset.across) - p.maskOffset.across) * f;
        const int imageTop = (std::abs(p.maskOffset.down) - p.maskOffset.down) * f;

        SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), cairo_surface_destroy);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot make a mask surface for " + file.filename().string());
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const double c = coverage(k, firstX + i, firstY + j);
                const auto value = static_cast<unsigned char>(std::lround(255 * c));
                const bool inImage = i >= imageLeft && i < imageLeft + p.frame.width * f && j >= imageTop &&
                                     j < imageTop + p.frame.height * f;
                if (value != 0 && !inImage)
                    throw std::runtime_error("piece shape reaches outside its frame in " +
                                             file.filename().string());
                data[static_cast<std::ptrdiff_t>(j) * stride + i] = value;
            }
        }
        cairo_surface_mark_dirty(surface.get());
        if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + file.string());
    }

private:
    const play::PieceTable& table_;
    const PuzzleCuts& cuts_;
    BoardGrid grid_;
    std::vector<BandCoverage> leftOfCut_, aboveCut_;
};

}  // namespace

void generateMasks(const std::filesystem::path& outDir) {
    for (int count : play::kPieceCounts) {
        const play::PieceTable& table = play::pieceTable(count);
        const PuzzleCuts cuts = puzzleCuts(count);
        for (int factor : kMaskFactors) {
            const PieceCutter cutter(table, cuts, factor);
            for (int k = 1; k <= count; ++k) {
                const std::string name =
                    std::to_string(count) + "p" + std::to_string(k) + "@" + std::to_string(factor) + "x.png";
                cutter.writeMask(k, outDir / name);
            }
        }
    }
}

}  // namespace assetgen

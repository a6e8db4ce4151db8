/*
 * Turns a fixed table of picture names and positions into the frame data of a sprite sheet, and
 * looks names up in that same table. Table order is what ties the two together: reordering the
 * rows changes both the frames and the numbers returned for them.
 */
#include "home/cameraeyes.h"

#include <array>

namespace cameraeyes {

namespace {

// Every picture is a 109 x 27 cut lying at (2, 1) in a 112 x 29 source.
constexpr float cutWidth = 109, cutHeight = 27;
constexpr float sourceWidth = 112, sourceHeight = 29;
constexpr float cutX = 2, cutY = 1;
constexpr float sheetSize = 256;

// x and y are the cut's top-left corner in the sheet; neighbours stand 2 apart, as 2 + 109 + 2 =
// 113 across.
struct Picture {
    std::string_view name;
    float x, y;
};

// In the alphabetical order of the names, which is the frame order.
constexpr std::array<Picture, 11> pictures{{
    {"cameraeyes10@4x", 2, 147},
    {"cameraeyes11@4x", 113, 118},
    {"cameraeyes1@4x", 2, 118},
    {"cameraeyes2@4x", 113, 89},
    {"cameraeyes3@4x", 2, 89},
    {"cameraeyes4@4x", 113, 60},
    {"cameraeyes5@4x", 2, 60},
    {"cameraeyes6@4x", 113, 31},
    {"cameraeyes7@4x", 2, 31},
    {"cameraeyes8@4x", 113, 2},
    {"cameraeyes9@4x", 2, 2},
}};

eng::ImageSheetData makeSheet() {
    eng::ImageSheetData data;
    for (const Picture& p : pictures) {
        eng::SheetFrame frame;
        frame.x = p.x;
        frame.y = p.y;
        frame.width = cutWidth;
        frame.height = cutHeight;
        frame.trimmed = true;
        frame.sourceX = cutX;
        frame.sourceY = cutY;
        frame.sourceWidth = sourceWidth;
        frame.sourceHeight = sourceHeight;
        data.frames.push_back(frame);
    }
    data.sheetContentWidth = sheetSize;
    data.sheetContentHeight = sheetSize;
    return data;
}

}  // namespace

const eng::ImageSheetData& getSheet() {
    // Built on the first call and kept, so the reference stays valid afterwards.
    static const eng::ImageSheetData sheet = makeSheet();
    return sheet;
}

// Frame numbers start at 1: "cameraeyes10@4x" is 1 and "cameraeyes1@4x" is 3, which is why the
// blink runs from frame 3.
std::optional<int> getFrameIndex(std::string_view name) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name) return static_cast<int>(i) + 1;
    return std::nullopt;
}

}  // namespace cameraeyes

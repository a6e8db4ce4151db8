// Draws every image of the catalog at its plain, "@2x" and "@4x" pixel size.
#include <map>
#include <stdexcept>
#include <string>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"
#include "tools/assetgen/catalog.h"
#include "tools/assetgen/generators.h"

namespace assetgen {

namespace art {

// Turns each catalog entry into image files, with the entry's name choosing both the drawing
// function and the encoding. generateArt walks the catalog and calls drawFile once per size;
// drawFile gets the painter from painterFor, runs it on a new canvas and writes the result. A
// missing painter or a drawing error throws and ends the run, leaving the images already written
// in place.
Painter painterFor(const ArtFile& file) {
    // Keys are plain catalog names without a size suffix, because drawFile adds the suffix only to
    // the target path.
    static const std::map<std::string, Painter> painters = {
        {"splashscreen.jpg", paintSplashScreen},
        {"splasheyes.png", paintSplashEyes},
        {"splasheyesclosed.png", paintSplashEyesClosed},
        {"splashmouth.png", paintSplashMouth},
        {"titlepage.jpg", paintTitlePage},
        {"smile.png", paintFaceSmile},
        {"eyes1.png", paintFaceEyesOpen},
        {"eyes2.png", paintFaceLids},
        {"puz2.jpg", paintEmptySlot},
        {"cam.png", paintCamera},
        {"cameraeyes.png", paintCameraEyesSheet},
        {"parentscircle.png", paintParentsCircle},
        {"parents-button-en.png", paintParentsLabel},
        {"settingsbutton.png", paintSettingsButton},
        {"backbutton.png", paintBackButton},
        {"filmroll.png", paintFilmRoll},
        {"wood.png", paintCropFrame},
        {"greencheck.png", paintGreenCheck},
        {"twoway.png", paintTwoWay},
        {"cancelbutton.png", paintCancelButton},
        {"puz2set.jpg", paintSamplePuzzle},
        {"blankpuz.png", paintBlankTile},
        {"plain-banner.png", paintBanner},
        {"ad1pic.jpg", paintAdvertPicture},
        {"back.jpg", paintBoard},
        {"puzzleback2.png", paintBoardFrame},
        {"arrowwhite.png", paintWhiteArrow},
        {"randomize.png", paintRandomize},
        {"star.png", paintStar},
        {"bubble.png", paintBubble},
        {"colored_stars.png", paintFairyDust},
        {"confetti.png", paintConfetti},
        {"splat.png", paintSplat},
        {"splat1.png", paintSmallSplat},
        {"creditspage.jpg", paintCreditsPage},
        {"ratethis.png", paintRateLabel},
        {"ad1pic2.png", paintAppTile},
        {"ad3pic2.png", paintAppTile},
        {"ad5pic2.png", paintAppTile},
        {"ad6pic2.png", paintAppTile},
        {"ad7pic2.png", paintAppTile},
        {"ad8pic2.png", paintAppTile},
        {"woodall.jpg", paintWoodAll},
    };
    if (auto it = painters.find(file.name); it != painters.end()) return it->second;
    // Matches only at position 0, and the hyphen matters: "ad1-" names come here, while
    // "ad1pic.jpg" is found in the table.
    if (file.name.rfind("ad1-", 0) == 0) return paintAdvertText;
    throw std::logic_error("no painter for " + file.name);
}

}  // namespace art

namespace {

constexpr int kJpegQuality = 92;

void drawFile(const std::filesystem::path& outDir, const ArtFile& file, int factor) {
    // Painters measure in the file's plain width and height at every factor, so one set of
    // coordinates serves all sizes.
    art::Canvas canvas(file.width, file.height, factor);
    art::painterFor(file)(canvas.context(), file);
    // A cairo context keeps its first error, so one check after the painter covers all its calls,
    // before anything is written.
    if (cairo_status(canvas.context()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("drawing " + file.name + " failed: " +
                                 cairo_status_to_string(cairo_status(canvas.context())));
    const std::filesystem::path target = outDir / variantName(file.name, factor);
    // JPEG has no alpha channel, so pictures with transparent openings, such as "wood.png", must
    // be PNG.
    if (isJpeg(file.name))
        canvas.writeJpeg(target, kJpegQuality);
    else
        canvas.writePng(target);
}

}  // namespace

void generateArt(const std::filesystem::path& outDir) {
    for (const ArtFile& file : artCatalog()) {
        drawFile(outDir, file, 1);
        // Each size is painted afresh; painters such as paintSplashScreen seed Random with a
        // constant, so scattered details keep their places.
        if (file.hasVariants) {
            drawFile(outDir, file, 2);
            drawFile(outDir, file, 4);
        }
    }
}

}  // namespace assetgen

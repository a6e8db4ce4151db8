#pragma once
// One painter per picture. Each draws the whole picture in its own content
// units (0,0 at the top-left, the catalog's width and height); the canvas
// takes care of the pixel factor.
#include <cairo.h>

#include "tools/assetgen/catalog.h"

namespace assetgen::art {

using Painter = void (*)(cairo_t* cr, const ArtFile& file);

// Returns the painter of a catalog file; throws for a file nobody paints.
Painter painterFor(const ArtFile& file);

// Full-screen backdrops and boards (art_backdrops.cpp)
void paintSplashScreen(cairo_t* cr, const ArtFile& file);
void paintTitlePage(cairo_t* cr, const ArtFile& file);
void paintCreditsPage(cairo_t* cr, const ArtFile& file);
void paintWoodAll(cairo_t* cr, const ArtFile& file);
void paintCropFrame(cairo_t* cr, const ArtFile& file);
void paintBoard(cairo_t* cr, const ArtFile& file);
void paintBoardFrame(cairo_t* cr, const ArtFile& file);

// Faces and the camera (art_faces.cpp)
void paintSplashEyes(cairo_t* cr, const ArtFile& file);
void paintSplashEyesClosed(cairo_t* cr, const ArtFile& file);
void paintSplashMouth(cairo_t* cr, const ArtFile& file);
void paintFaceSmile(cairo_t* cr, const ArtFile& file);
void paintFaceEyesOpen(cairo_t* cr, const ArtFile& file);
void paintFaceLids(cairo_t* cr, const ArtFile& file);
void paintCamera(cairo_t* cr, const ArtFile& file);
void paintCameraEyesSheet(cairo_t* cr, const ArtFile& file);

// Buttons, icons and tiles (art_controls.cpp)
void paintParentsCircle(cairo_t* cr, const ArtFile& file);
void paintSettingsButton(cairo_t* cr, const ArtFile& file);
void paintBackButton(cairo_t* cr, const ArtFile& file);
void paintFilmRoll(cairo_t* cr, const ArtFile& file);
void paintGreenCheck(cairo_t* cr, const ArtFile& file);
void paintTwoWay(cairo_t* cr, const ArtFile& file);
void paintCancelButton(cairo_t* cr, const ArtFile& file);
void paintWhiteArrow(cairo_t* cr, const ArtFile& file);
void paintRandomize(cairo_t* cr, const ArtFile& file);
void paintBlankTile(cairo_t* cr, const ArtFile& file);
void paintBanner(cairo_t* cr, const ArtFile& file);

// Pictures (art_pictures.cpp)
void paintEmptySlot(cairo_t* cr, const ArtFile& file);
void paintSamplePuzzle(cairo_t* cr, const ArtFile& file);
void paintAdvertPicture(cairo_t* cr, const ArtFile& file);
void paintAppTile(cairo_t* cr, const ArtFile& file);

// Reward items and particles (art_effects.cpp)
void paintStar(cairo_t* cr, const ArtFile& file);
void paintBubble(cairo_t* cr, const ArtFile& file);
void paintFairyDust(cairo_t* cr, const ArtFile& file);
void paintConfetti(cairo_t* cr, const ArtFile& file);
void paintSplat(cairo_t* cr, const ArtFile& file);
void paintSmallSplat(cairo_t* cr, const ArtFile& file);

// Labels (art_labels.cpp)
void paintParentsLabel(cairo_t* cr, const ArtFile& file);
void paintRateLabel(cairo_t* cr, const ArtFile& file);
void paintAdvertText(cairo_t* cr, const ArtFile& file);

}  // namespace assetgen::art

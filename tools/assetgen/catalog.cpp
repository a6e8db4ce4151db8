/*
 * Builds one list of pictures, each with a file name and a size in content units, and answers
 * lookups against it. The list is assembled on first use from fixed entries plus one advert text
 * image per language code, then kept for the rest of the run. The name helpers work on the text of
 * a name alone and never consult the list.
 */
#include "tools/assetgen/catalog.h"

#include <algorithm>

namespace assetgen {

// Each code here also needs an entry in advertTexts(), because paintAdvertText throws for a
// language it has no lines for.
const std::vector<std::string>& advertLanguages() {
    static const std::vector<std::string> codes = {
        "en", "fr", "it", "de", "es", "pt", "zh-Hans", "zh-Hant", "ja",
        "ko", "sv", "da", "nl", "nb", "fi", "ru", "ar"};
    return codes;
}

namespace {

std::vector<ArtFile> buildCatalog() {
    std::vector<ArtFile> files = {
        // Splash
        {"splashscreen.jpg", 693, 360, true},
        {"splasheyes.png", 41, 14, true},
        {"splasheyesclosed.png", 41, 14, true},
        {"splashmouth.png", 43, 20, true},
        // Home screen
        {"titlepage.jpg", 693, 360, true},
        {"smile.png", 27, 22, true},
        {"eyes1.png", 27, 22, true},
        {"eyes2.png", 27, 22, true},
        {"puz2.jpg", 182, 148, true},
        {"cam.png", 176, 136, true},
        {"cameraeyes.png", 256, 256, true},
        {"parentscircle.png", 145, 70, true},
        {"parents-button-en.png", 138, 44, true},
        {"settingsbutton.png", 57, 58, true},
        {"backbutton.png", 63, 64, true},
        // Source chooser and crop view
        {"filmroll.png", 181, 192, true},
        {"wood.png", 568, 360, true},
        {"greencheck.png", 30, 30, true},
        {"twoway.png", 30, 30, true},
        {"cancelbutton.png", 30, 30, true},
        // Settings panel
        {"puz2set.jpg", 168, 143, true},
        {"blankpuz.png", 168, 143, true},
        // Advert banner
        {"plain-banner.png", 273, 78, true},
        {"ad1pic.jpg", 170, 144, true},
    };
    // paintAdvertText cuts the code back out of this name by dropping "ad1-" and the last four
    // characters, so "ad1-zh-Hans.png" gives "zh-Hans". Prefix and extension length must stay in
    // step with it.
    for (const std::string& code : advertLanguages()) files.push_back({"ad1-" + code + ".png", 365, 163, true});
    const std::vector<ArtFile> rest = {
        // Play scene
        {"back.jpg", 387, 322, true},
        {"puzzleback2.png", 693, 360, true},
        {"arrowwhite.png", 63, 64, true},
        {"randomize.png", 36, 33, true},
        // Reward items and particles
        {"star.png", 32, 32, true},
        {"bubble.png", 32, 32, true},
        {"colored_stars.png", 128, 128, true},
        {"confetti.png", 32, 32, true},
        {"splat.png", 128, 128, true},
        {"splat1.png", 128, 128, true},
        // Parents' section
        {"creditspage.jpg", 693, 360, true},
        {"ratethis.png", 382, 51, true},
        {"ad1pic2.png", 105, 88, true},
        {"ad3pic2.png", 105, 88, true},
        {"ad5pic2.png", 105, 88, true},
        {"ad6pic2.png", 105, 88, true},
        {"ad7pic2.png", 105, 88, true},
        {"ad8pic2.png", 105, 88, true},
        // Delete scene
        {"woodall.jpg", 568, 360, true},
    };
    files.insert(files.end(), rest.begin(), rest.end());
    return files;
}

}  // namespace

const std::vector<ArtFile>& artCatalog() {
    static const std::vector<ArtFile> files = buildCatalog();
    return files;
}

const ArtFile* findArt(std::string_view name) {
    const auto& files = artCatalog();
    auto it = std::find_if(files.begin(), files.end(), [&](const ArtFile& f) { return f.name == name; });
    return it == files.end() ? nullptr : &*it;
}

std::string variantName(std::string_view name, int factor) {
    if (factor == 1) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::string suffix = std::string("@").append(std::to_string(factor)).append("x");
    // Without a dot the suffix goes at the end; substr(npos) below would throw.
    if (dot == std::string_view::npos) return std::string(name) + suffix;
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

bool isJpeg(std::string_view name) {
    // The length test comes first because size() - 4 would wrap around on a shorter name. The
    // match is case-sensitive.
    return name.size() >= 4 && name.substr(name.size() - 4) == ".jpg";
}

}  // namespace assetgen

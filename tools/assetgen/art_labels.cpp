// The pictures that are labels: the English parents' button word, the
// English rate link and the house advert's text in every language.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"
#include "tools/assetgen/art_text.h"

namespace assetgen::art {

void paintParentsLabel(cairo_t* cr, const ArtFile& f) {
    // The same teal as the label drawn as text in the other languages.
    drawLines(cr, "en", {"Parents"}, Box{16, 6, f.width - 32.0, f.height - 12.0},
              Lettering{colour::deepTeal, colour::white, 0, 30});
}

void paintRateLabel(cairo_t* cr, const ArtFile& f) {
    // Cream lettering like the rate text of the other languages, between two stars.
    for (double x : {22.0, f.width - 22.0}) {
        star(cr, x, 26.5, 17, 8, 5, 0);
        cairo_set_line_width(cr, 3.5);
        setColour(cr, colour::ink);
        cairo_stroke_preserve(cr);
        setColour(cr, colour::sun);
        cairo_fill(cr);
    }
    drawLines(cr, "en", {"Please Rate this App"}, Box{46, 3, f.width - 92.0, f.height - 6.0},
              Lettering{Rgb{0.988, 0.988, 0.824}, colour::ink, 3, 40});
}

namespace {

// A short invitation to the maker's painting game, split into the lines it
// is set in.
const std::map<std::string, std::vector<std::string>>& advertTexts() {
    static const std::map<std::string, std::vector<std::string>> texts = {
        {"en", {"Try our", "painting", "game!"}},
        {"fr", {"Essayez notre", "jeu de", "peinture !"}},
        {"it", {"Prova il nostro", "gioco di", "pittura!"}},
        {"de", {"Probiere unser", "Malspiel", "aus!"}},
        {"es", {"¡Prueba nuestro", "juego de", "pintar!"}},
        {"pt", {"Experimente o", "nosso jogo", "de pintura!"}},
        {"zh-Hans", {"试试我们的", "画画游戏！"}},
        {"zh-Hant", {"試試我們的", "畫畫遊戲！"}},
        {"ja", {"おえかき", "ゲームで", "あそぼう！"}},
        {"ko", {"그림 그리기", "게임도", "해 보세요!"}},
        {"sv", {"Prova vårt", "målarspel!"}},
        {"da", {"Prøv vores", "malespil!"}},
        {"nl", {"Probeer ons", "schilderspel!"}},
        {"nb", {"Prøv", "malespillet", "vårt!"}},
        {"fi", {"Kokeile", "maalaus-", "peliämme!"}},
        {"ru", {"Попробуйте", "нашу игру-", "раскраску!"}},
        {"ar", {"جرّب لعبة", "الرسم لدينا!"}},
    };
    return texts;
}

}  // namespace

// The text image is shown at 0.8 over the banner, with the advert picture on
// top of it at image x 202 to 308 and the close button at the banner's upper
// left; the lettering keeps to the banner's free left part.
void paintAdvertText(cairo_t* cr, const ArtFile& f) {
    const std::string prefix = "ad1-";
    const std::string code = f.name.substr(prefix.size(), f.name.size() - prefix.size() - 4);
    const auto& texts = advertTexts();
    const auto it = texts.find(code);
    if (it == texts.end()) throw std::runtime_error("no advert text for language " + code);
    // Arabic letters reach high and low: its lines need more room.
    const double spacing = code == "ar" ? 1.5 : 1.15;
    drawLines(cr, code, it->second, Box{54, 47, 143, 83},
              Lettering{Rgb{0.46, 0.22, 0.64}, colour::white, 3, 30, spacing});
}

}  // namespace assetgen::art

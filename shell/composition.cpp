#include "shell/composition.h"

#include "engine/scenes.h"
#include "engine/scope.h"
#include "home/title.h"
#include "parents/credits2.h"
#include "parents/deleteit.h"
#include "play/puzzle1.h"
#include "shell/main.h"

namespace shell {

namespace {
constexpr double kSettleMs = 500;
}

void startGame(eng::Runtime& rt) {
    rt.scenes().registerScene("title", [](eng::Scope& scope) {
        auto home = title::new_(scope);
        // Once the home screen shows (and the scene it replaced has gone),
        // a worker decodes the play scene's art, so the visit it opens
        // need not stall on it.
        scope.performWithDelay(eng::SceneManager::kFadeMs + kSettleMs, [] {
            if (!eng::rt().scenes().changing()) puzzle1::decodeAhead();
        });
        return home;
    });
    rt.scenes().registerScene("puzzle1", puzzle1::new_, puzzle1::decodePhotoAhead);
    rt.scenes().registerScene("credits2", credits2::new_);
    rt.scenes().registerScene("deleteit", deleteit::new_);
    start(buildEdition());
    // The splash gives the worker its seconds: the home screen's art, which
    // the hand-over shows, then the play scene's.
    title::decodeAhead();
    puzzle1::decodeAhead();
}

}  // namespace shell

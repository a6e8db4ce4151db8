// The program: registers the scenes and runs start-up, windowed or headless.
#include "engine/app.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "home/title.h"
#include "parents/credits2.h"
#include "parents/deleteit.h"
#include "play/puzzle1.h"
#include "shell/config.h"
#include "shell/main.h"

// The composition root: the one place that knows every scene.
int main(int argc, char** argv) {
    return eng::runApp(argc, argv, shell::config::engineContent(), [](eng::Runtime& rt) {
        rt.scenes().registerScene("title", title::new_);
        rt.scenes().registerScene("puzzle1", puzzle1::new_);
        rt.scenes().registerScene("credits2", credits2::new_);
        rt.scenes().registerScene("deleteit", deleteit::new_);
        shell::start(shell::buildEdition());
    });
}

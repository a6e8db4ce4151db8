// The program: registers the scenes and runs start-up, windowed or headless.
#include "engine/app.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "home/title.h"
#include "play/puzzle1.h"
#include "shell/main.h"

int main(int argc, char** argv) {
    return eng::runApp(argc, argv, [](eng::Runtime& rt) {
        rt.scenes().registerScene("title", title::new_);
        rt.scenes().registerScene("puzzle1", puzzle1::new_);
        shell::start(shell::buildEdition());
    });
}

// The program: starts the game, windowed or headless.
#include "engine/app.h"
#include "shell/composition.h"
#include "shell/config.h"

int main(int argc, char** argv) { return eng::runApp(argc, argv, shell::config::engineContent(), shell::startGame); }

#pragma once
// The app's start-up: language, splash, the app-wide globals, the random
// generator, the settings box's defaults, and the hand-over to the home
// screen 4500 ms later (with the rating prompt). Also the exit confirmation
// of the Samsung edition's back key.
#include "engine/box.h"
#include "engine/runtime.h"
#include "shell/game.h"
#include "shell/rating.h"

namespace shell {

using Edition = rating::Edition;

// The edition this program was built for (buildsettings::edition).
Edition buildEdition();

// Start-up, run once at launch after the scenes are registered.
void start(Edition edition);

// The hardware key handler of the Samsung edition: the back key asks
// whether to leave. Returns whether the event was handled.
bool onKeyEvent(const eng::KeyEvent& event);

// Writes the default of every settings key that has no value yet, in the
// key table's order. Does not save.
void storeSettingsDefaults(eng::Box& settings);

}  // namespace shell

/*
 * Counts launches in a small state file and asks for a store rating once the count is due. Each
 * call of runRatingStep reads the stored token, then writes the next one, prompts or does nothing.
 * The prompt is the system's review pop-up or an alert whose answer arrives through a callback and
 * writes the token that later launches start from. Whatever is shown or opened goes through the
 * caller's Effects, where an empty function is skipped.
 */
#include "shell/rating.h"

#include <cctype>
#include <charconv>

#include "engine/files.h"
#include "engine/statefile.h"
#include "shell/storelinks.h"
#include "shell/translations.h"

namespace shell::rating {

namespace {

// The whole content of the state file is compared with these tokens, so changing one strands the
// files already written with it.
constexpr std::string_view counting = "0";
constexpr std::string_view oneLaunch = "1";
constexpr std::string_view due = "2";
constexpr std::string_view finished = "10";

constexpr std::string_view asideLabel = "corrupt";

constexpr double firstVersionWithReviewPopup = 10.3;

// The alert's buttons, numbered from 1 in the order shown.
constexpr int rateButton = 1;
constexpr int remindLaterButton = 2;
constexpr int noThanksButton = 3;

// Digits with at most one point among or after them, and a sign before.
bool isDecimalNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Any other number, such as 0, writes nothing: the state stays "2" and the next launch prompts
// again.
void answer(int button, const Launch& launch, const Effects& effects) {
    if (button == rateButton) {
        // Stored before the store page opens, so the answer holds even if the app is ended from
        // there.
        writeState(launch.stateFile, finished);
        openStorePage(launch.edition, effects);
    } else if (button == remindLaterButton) {
        writeState(launch.stateFile, counting);
    } else if (button == noThanksButton) {
        writeState(launch.stateFile, finished);
    }
}

void showRatingAlert(const Launch& launch, const Effects& effects) {
    if (!effects.showAlert) return;
    const std::string& language = launch.language;
    // The callback holds copies of launch and effects, because the answer can come after the
    // caller's objects are gone.
    effects.showAlert(translate("Enjoying Pelluna Puzzles?", language),
                      translate("Please support us and encourage continued updates by rating it on the app store",
                                language),
                      {translate("Rate This App", language), translate("Remind Me Later", language),
                       translate("No, Thanks", language)},
                      [launch, effects](int button) { answer(button, launch, effects); });
}

void prompt(const Launch& launch, const Effects& effects) {
    if (versionNumber(launch.osVersion) >= firstVersionWithReviewPopup && launch.platformId == "ios") {
        // Written first: the pop-up is shown at most once, whatever the user does with it.
        writeState(launch.stateFile, finished);
        if (effects.showReviewPopup) effects.showReviewPopup();
        return;
    }
    showRatingAlert(launch, effects);
}

}  // namespace

// The match is exact and case-sensitive; buildEdition turns nullopt into google.
std::optional<Edition> editionNamed(std::string_view name) {
    if (name == "google") return Edition::google;
    if (name == "amazon") return Edition::amazon;
    if (name == "samsung") return Edition::samsung;
    if (name == "nook") return Edition::nook;
    if (name == "apple") return Edition::apple;
    if (name == "other") return Edition::other;
    return std::nullopt;
}

std::filesystem::path stateFilePath() { return eng::pathFor(stateFileName, eng::Dir::Documents); }

std::optional<std::string> readOrCreate(const std::filesystem::path& file) {
    const eng::FileRead found = eng::readStateFile(file);
    switch (found.result) {
        case eng::FileRead::Result::Read:
            return found.bytes;
        case eng::FileRead::Result::Missing:
            break;
        case eng::FileRead::Result::Unreadable:
        case eng::FileRead::Result::TooLarge:
            // Moved out of the way rather than written over, so what it held is kept.
            eng::setStateFileAside(file, asideLabel,
                                   "cannot be read (" + eng::unreadableReason(found) + "), and the count starts again");
            break;
        case eng::FileRead::Result::NotAFile:
            // A save would rename a file over a pipe or a device, so nothing is written.
            eng::warnOnce(file.string() + " is " + eng::unreadableReason(found) +
                          ", not the rating state; it is left as it is");
            return std::nullopt;
    }
    // Reached for a missing file and for one just set aside. The caller gets "0" as well, so the
    // same launch already moves the count on to "1".
    writeState(file, counting);
    return std::string(counting);
}

void writeState(const std::filesystem::path& file, std::string_view token) {
    // Atomic, so a launch cut short never leaves a half-written token behind.
    eng::writeFileAtomically(file, token);
}

double versionNumber(const std::optional<std::string>& osVersion) {
    if (!osVersion) return 0;
    // Four characters are enough for "10.3" out of "10.3.1"; "9.3.5" is cut to "9.3.", whose
    // second point makes the result 0, still below the pop-up's version.
    std::string_view firstFour = std::string_view(*osVersion).substr(0, 4);
    if (!isDecimalNumber(firstFour)) return 0;
    // std::from_chars takes a leading minus but no plus. The check above has ruled out empty text,
    // so front() is valid.
    if (firstFour.front() == '+') firstFour.remove_prefix(1);
    double number = 0;
    auto [end, error] = std::from_chars(firstFour.data(), firstFour.data() + firstFour.size(), number);
    if (error != std::errc() || end != firstFour.data() + firstFour.size()) return 0;
    return number;
}

// The same page as the parents' rate control (shell/storelinks.h).
void openStorePage(Edition edition, const Effects& effects) {
    const storelinks::Link page = storelinks::ownStorePage(edition);
    if (page.kind == storelinks::Link::Kind::url && effects.openUrl) effects.openUrl(page.target);
    if (page.kind == storelinks::Link::Kind::rateAppPopup && effects.showNookRatePopup)
        effects.showNookRatePopup(page.target);
}

void runRatingStep(const Launch& launch, const Effects& effects) {
    const std::optional<std::string> found = readOrCreate(launch.stateFile);
    if (!found) return;
    std::string state = *found;
    // Changes only the local copy: no branch below matches "10", so this edition neither counts
    // nor prompts.
    if (launch.edition == Edition::other) state = finished;
    // With no file at first, launch one leaves "1", launch two leaves "2" and launch three
    // prompts. "Remind Me Later" stores "0", so the prompt returns on the third launch after it.
    // An unknown token matches nothing and stays.
    if (state == counting) {
        writeState(launch.stateFile, oneLaunch);
    } else if (state == oneLaunch) {
        writeState(launch.stateFile, due);
    } else if (state == due) {
        prompt(launch, effects);
    }
}

}  // namespace shell::rating

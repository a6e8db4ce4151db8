#pragma once
// The prompt that asks for a rating: first on the third launch, again on the
// third launch after "Remind Me Later", never once the user rated, declined or
// saw the system's review pop-up. Its only state is one token in "rating.data".
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::rating {

enum class Edition { google, amazon, samsung, nook, apple, other };

// The edition named as the build names it ("google", ..., "other").
std::optional<Edition> editionNamed(std::string_view name);

inline constexpr std::string_view stateFileName = "rating.data";

// What the prompt asks of the platform. A callback left empty does nothing.
struct Effects {
    // onClick gets the 1-based button; an alert closed without a click never calls it.
    std::function<void(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                       std::function<void(int button)> onClick)>
        showAlert;
    std::function<void()> showReviewPopup;
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const std::string& productNumber)> showNookRatePopup;
};

struct Launch {
    Edition edition = Edition::google;
    std::string platformId;                  // "ios" on Apple devices
    std::optional<std::string> osVersion;    // absent when the device gives none
    std::string language;                    // one of the app's language codes
    std::filesystem::path stateFile;         // "rating.data" in the documents directory
};

// "rating.data" in the app's documents directory.
std::filesystem::path stateFilePath();

// The file's whole content. A file that cannot be read, or is larger than any
// rating state, is set aside (said on stderr) and made again holding "0".
// Something other than a file in its place (a folder, a pipe) is left as it
// is, said on stderr, and gives nothing: that launch neither counts nor asks.
std::optional<std::string> readOrCreate(const std::filesystem::path& file);
// Replaces the file's content; a file that cannot be written is left as it was, silently.
void writeState(const std::filesystem::path& file, std::string_view token);

// The first four characters of the version text as a decimal number, or 0
// when they do not form one ("9.3.5" gives "9.3." and so 0).
double versionNumber(const std::optional<std::string>& osVersion);

// Opens this app's page in the store of the edition.
void openStorePage(Edition edition, const Effects& effects);

// One launch's step: counts the launch or shows the prompt, without waiting for an answer.
void runRatingStep(const Launch& launch, const Effects& effects);

}  // namespace shell::rating

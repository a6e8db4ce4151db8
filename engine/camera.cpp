#include "engine/camera.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "engine/app.h"
#include "engine/capture.h"
#include "engine/picker.h"
#include "engine/runtime.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

struct CameraService {
    std::optional<CameraDouble> standIn;
    CameraLog log;
    // The two belong together: nextShot counts only for the source named in turnSource and
    // restarts when that changes.
    std::string turnSource;    // the camera source the turn below counts through
    std::size_t nextShot = 0;  // which of its pictures comes next
};

CameraService& camera() { return rt().service<CameraService>(); }

// JPEG has no alpha channel, so transparency must be resolved before encoding. Adding 127 before
// dividing by 255 rounds to nearest: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127,
// and alpha 0 gives 255, plain white.
void flattenOntoWhite(Bitmap& picture) {
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const unsigned a = picture.rgba[i + 3];
        if (a == 255) continue;
        for (std::size_t c = 0; c < 3; ++c)
            picture.rgba[i + c] = static_cast<std::uint8_t>((picture.rgba[i + c] * a + 255 * (255 - a) + 127) / 255);
        picture.rgba[i + 3] = 255;
    }
}

// Judges by name alone: "A.JPG" passes, while ".hidden.png" does not. The cast to unsigned char
// matters because tolower is undefined for negative values.
bool isPictureName(const fs::path& file) {
    const std::string name = file.filename().string();
    if (name.empty() || name[0] == '.') return false;
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Whether the file, its links followed, lies inside the folder (given
// canonical), so a link in the pictures folder never reaches beyond it.
bool liesIn(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    // Compares whole path components, not characters, so /a/pics2/x.jpg does not count as inside
    // /a/pics. The second test rules out the folder itself.
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    return end == folder.end() && at != real.end();
}

// The --camera file, or the pictures of the --camera folder.
std::vector<fs::path> cameraPictures() {
    const auto& source = appOptions().camera;
    if (!source || source->empty()) return {};
    std::error_code ec;
    // A folder is listed afresh on each call, so pictures added during the run count. A single
    // file is taken whatever its extension, leaving the loader to accept or refuse it.
    if (fs::is_directory(*source, ec)) return picturesIn(*source);
    if (fs::is_regular_file(*source, ec)) return {fs::path(*source)};
    return {};
}

// A relative HOME is passed over in favour of the user database; the result is empty when neither
// gives a folder.
fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// The answer comes from a timer, so it never arrives inside the call that asked.
void storeLater(std::optional<fs::path> source, fs::path destination, PictureResult onResult) {
    // The lambda owns its paths and callback, since the caller's may be gone by then. The source
    // is read only when the timer fires, so a file deleted in between is reported as not
    // completed, as is an empty source.
    rt().performWithDelay(0, [source = std::move(source), destination = std::move(destination),
                              onResult = std::move(onResult)] {
        const bool completed = source && storePicture(*source, destination);
        if (onResult) onResult(completed);
    });
}

}  // namespace

CameraAvailability cameraAvailability() {
    const auto& standIn = camera().standIn;
    if (standIn) return {standIn->cameraUsable, standIn->permissionCouldHelp};
    return {!cameraPictures().empty(), false};
}

bool canRequestPermissions() {
    const auto& standIn = camera().standIn;
    return standIn && standIn->canAskPermission;
}

// The log takes its copy before onClose is moved out, so the logged request keeps its callback. A
// granted permission takes effect before onClose runs, so the callback already sees the camera as
// usable.
void requestPermissions(PermissionRequest request) {
    CameraService& service = camera();
    service.log.permissionRequests.push_back(request);
    // A desktop has nobody to ask: the request closes at once.
    if (service.standIn && service.standIn->canAskPermission && service.standIn->permissionGranted)
        service.standIn->cameraUsable = true;
    if (request.onClose) rt().performWithDelay(0, std::move(request.onClose));
}

void capturePhoto(const std::string& file, Dir dir, PictureResult onResult) {
    CameraService& service = camera();
    ++service.log.captures;
    std::optional<fs::path> picture;
    if (service.standIn && service.standIn->completesWithoutPicture) {
        rt().performWithDelay(0, [onResult = std::move(onResult)] {
            if (onResult) onResult(true);
        });
        return;
    }
    if (service.standIn) {
        if (service.standIn->cameraUsable) picture = service.standIn->cameraPicture;
    } else if (const auto pictures = cameraPictures(); !pictures.empty()) {
        // Reading the option is sound here because cameraPictures is empty when it is unset.
        if (service.turnSource != *appOptions().camera) {
            service.turnSource = *appOptions().camera;
            service.nextShot = 0;
        }
        // With three pictures, shots take indexes 0, 1, 2 and then 0 again.
        picture = pictures[service.nextShot++ % pictures.size()];
    }
    storeLater(std::move(picture), pathFor(file, dir), std::move(onResult));
}

bool photoLibraryAvailable() {
    const auto& standIn = camera().standIn;
    if (standIn) return standIn->libraryAvailable;
    std::error_code ec;
    return fs::is_directory(picturesFolder(), ec);
}

void pickPhoto(const PickerAnchor& anchor, const std::string& file, Dir dir, PictureResult onResult) {
    CameraService& service = camera();
    service.log.picks.push_back(anchor);
    fs::path destination = pathFor(file, dir);
    if (service.standIn) {
        std::optional<fs::path> picture;
        if (service.standIn->libraryAvailable) picture = service.standIn->libraryPicture;
        storeLater(std::move(picture), std::move(destination), std::move(onResult));
        return;
    }
    // Both the picker's callback and the failure branch below need onResult, so it is shared
    // rather than moved into the lambda, where a picker that did not open would take it along.
    // This relies on openPicker not calling back once it has returned false.
    auto answer = std::make_shared<PictureResult>(std::move(onResult));
    // An empty folder opens an empty picker: the person sees there is nothing to pick.
    const bool opened = photoLibraryAvailable() &&
                        openPicker(picturesIn(picturesFolder()), [destination, answer](std::optional<fs::path> picked) {
                            storeLater(std::move(picked), destination, std::move(*answer));
                        });
    if (!opened) storeLater(std::nullopt, std::move(destination), std::move(*answer));
}

// A content area of 320 by 480 asks for 480 by 480.
PictureRequest importRequest() {
    const Runtime& r = rt();
    const float side = std::max(r.contentWidth(), r.contentHeight());
    return r.pictureRequest(side, side, 1, Dir::Temporary);
}

// The loader and the encoder are both reached through the runtime, hence the first check. A
// refused source returns before the destination is touched.
bool storePicture(const fs::path& source, const fs::path& destination) {
    if (!Runtime::exists()) return false;
    auto picture = rt().loadPicture(source, importRequest());
    if (!picture) return false;
    flattenOntoWhite(*picture);
    return saveJpegAtomically(*picture, destination);
}

std::vector<fs::path> picturesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return out;
    const fs::path home = fs::canonical(folder, ec);
    if (ec) return out;
    // Errors about one entry go to kindError, so a broken link is skipped without ending the walk;
    // an error in ec ends it with the names found so far. The cheap name test comes first, and
    // liesIn is needed because is_regular_file follows links.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (isPictureName(it->path()) && it->is_regular_file(kindError) && liesIn(it->path(), home))
            out.push_back(it->path());
    }
    // Directory order is unspecified, and capturePhoto's turn counts by index, so the order must
    // be stable.
    std::sort(out.begin(), out.end());
    return out;
}

// Relative values in the environment variables are ignored and the search moves on. A user-dirs
// file without a usable pictures entry also falls through to the last line.
fs::path picturesFolder() {
    if (const auto& pictures = appOptions().pictures; pictures && !pictures->empty()) return *pictures;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && fs::path(env).is_absolute()) return env;
    const fs::path home = homeFolder();
    fs::path config = home / ".config";
    if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && fs::path(env).is_absolute()) config = env;
    if (const auto text = readFile(config / "user-dirs.dirs"))
        if (auto dir = picturesDirFromUserDirs(*text, home)) return *dir;
    return home / "Pictures";
}

// The last usable entry wins; a malformed one after it leaves the earlier result in place.
std::optional<fs::path> picturesDirFromUserDirs(std::string_view text, const fs::path& home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    std::optional<fs::path> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Moves past the line before any continue below, otherwise a skipped line would be read
        // forever. A last line without a newline empties text and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        const std::size_t close = line.find('"');
        if (close == std::string_view::npos) continue;
        const std::string_view value = line.substr(0, close);
        // The file allows "$HOME/..." and absolute paths only.
        if (value == "$HOME" || value.substr(0, 6) == "$HOME/") {
            // "$HOME" has five characters and "$HOME/" six, so the min keeps substr within range:
            // "$HOME" leaves nothing and gives home itself, while "$HOME/Pics" leaves "Pics".
            const std::string rest(value.substr(std::min<std::size_t>(value.size(), 6)));
            found = rest.empty() ? home : home / rest;
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(std::string(value));
        }
    }
    return found;
}

void installCameraDouble(const CameraDouble& standIn) { camera().standIn = standIn; }

void removeCameraDouble() { camera().standIn.reset(); }

// Refers to the live log, so later requests show up in it; copy it to compare before and after.
const CameraLog& cameraLog() { return camera().log; }

}  // namespace eng

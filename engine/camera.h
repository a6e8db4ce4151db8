#pragma once
// The camera and the photo library. Every answer comes later from the frame
// loop, never from inside the call that asked. A picture is read by the one
// picture loader (engine/picture.h) at the size an import needs and stored as
// a JPEG, upright as its EXIF orientation says; a file the loader refuses is
// "not completed" and leaves the destination as it was.
//
// On this desktop the camera is the picture source given by --camera (a file,
// or a folder whose pictures it takes in turn); without one there is no camera
// and no permission to ask for. The photo library is a picker screen over the
// pictures folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/files.h"
#include "engine/picture.h"

namespace eng {

struct CameraAvailability {
    bool usableNow = false;            // a capture can be taken now
    bool permissionCouldHelp = false;  // a permission request could make it usable
};
CameraAvailability cameraAvailability();
// Whether the system can show a permission request now.
bool canRequestPermissions();

struct PermissionRequest {
    std::vector<std::string> permissions;  // "Camera", "Storage"
    std::string urgency;                   // "Normal", or empty for none
    std::string rationaleTitle, rationaleText;
    std::function<void()> onClose;  // once the request closes, whatever the answer
};
void requestPermissions(PermissionRequest request);

// completed: the picture is in the destination file.
using PictureResult = std::function<void(bool completed)>;

void capturePhoto(const std::string& file, Dir dir, PictureResult onResult);

// There when its folder is; an empty folder opens an empty picker.
bool photoLibraryAvailable();
// Where a tablet's picker points from, in content units; a desktop's picker
// covers the screen and only records it.
struct PickerAnchor {
    float x = 0, y = 0, width = 0, height = 0;  // top-left corner and size
    std::string arrowDirection;                 // "right", "left", "up", "down"
};
void pickPhoto(const PickerAnchor& anchor, const std::string& file, Dir dir, PictureResult onResult);

// What an import needs of a picture for the crop view: enough to cover the
// content's longer side, across and down, at the screen's pixel factor.
PictureRequest importRequest();
// The steps every picture goes through on its way into the destination;
// false when the picture loader refuses the source or it cannot be written.
bool storePicture(const std::filesystem::path& source, const std::filesystem::path& destination);
// The JPEG and PNG files of a folder, by name; none when it cannot be read.
// A link that leads out of the folder is left out.
std::vector<std::filesystem::path> picturesIn(const std::filesystem::path& folder);

// The photo library's folder: --pictures, else $XDG_PICTURES_DIR, else the
// user-dirs file's entry, else ~/Pictures.
std::filesystem::path picturesFolder();
// The pictures entry of an XDG user-dirs file, "$HOME" replaced by home.
std::optional<std::filesystem::path> picturesDirFromUserDirs(std::string_view text, const std::filesystem::path& home);

// A stand-in for the person at the camera and the photo library, for tests.
// A capture or pick answers with the given picture (stored as above), or "not
// completed" when there is none: the person backed out.
struct CameraDouble {
    bool cameraUsable = true;
    bool permissionCouldHelp = false;
    bool canAskPermission = false;
    bool permissionGranted = false;  // a request makes the camera usable
    std::optional<std::filesystem::path> cameraPicture;
    // A capture says "completed" but leaves the destination as it was, as a
    // camera might that failed to write its file.
    bool completesWithoutPicture = false;
    bool libraryAvailable = true;
    std::optional<std::filesystem::path> libraryPicture;
};
void installCameraDouble(const CameraDouble& standIn);
void removeCameraDouble();

// What was asked of the camera and library since the runtime started.
struct CameraLog {
    int captures = 0;
    std::vector<PickerAnchor> picks;
    std::vector<PermissionRequest> permissionRequests;
};
const CameraLog& cameraLog();

}  // namespace eng

#pragma once
// Pictures and masks decoded on a worker thread before a scene is built, so
// that building it stalls no frame on decoding. The loop asks for files
// ahead; the runtime's loaders take what is ready (waiting for a file that
// is still being decoded) and decode the rest themselves. The worker only
// decodes and shrinks pixels; everything made from them (textures, the
// display list) is made on the loop. What is never taken goes with the
// runtime, which does not wait for a picture half decoded: the worker stops
// between rows or stages once it ends.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/bitmap.h"
#include "engine/display.h"

namespace eng {

class Backend;

// A mask from a decoded greyscale picture: luminance times opacity.
std::shared_ptr<const Mask> maskFromPicture(const Bitmap& picture);

class DecodeAhead {
public:
    explicit DecodeAhead(Backend& backend);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // A picture file (a path as the runtime resolved it), shrunk to at most
    // width x height pixels when it holds more (0 x 0: as it is); a mask file.
    void picture(const std::string& path, int width, int height);
    void mask(const std::string& path);

    // What was asked for, once it is decoded; nullopt (or nullptr) when it
    // was never asked for, was taken already, or could not be decoded.
    std::optional<Bitmap> takePicture(const std::string& path, int width, int height);
    std::shared_ptr<const Mask> takeMask(const std::string& path);
    // Whether takePicture would return at once: decoded, or never asked for.
    bool pictureDone(const std::string& path, int width, int height) const;
    std::size_t waiting() const;
    void waitUntilDone();
    // Drops every result not taken and every file not begun.
    void forget();

private:
    struct Job {
        std::string key, path;
        int width = 0, height = 0;
        bool mask = false;
    };
    struct Result {
        bool done = false;
        bool wanted = true;  // false once forgotten while being decoded
        std::optional<Bitmap> picture;
        std::shared_ptr<const Mask> mask;
    };
    void ask(Job job);
    // Waits for the key's result while it is being decoded, then hands over its part.
    template <class Part>
    auto take(const std::string& key, Part part) -> std::remove_reference_t<decltype(part(std::declval<Result&>()))>;
    void work();

    Backend& backend_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job> queue_;
    std::map<std::string, Result> results_;  // asked for and not yet taken
    bool stopping_ = false;
    std::atomic<bool> ending_{false};  // stopping_, read by the decode between rows
    std::thread worker_;
};

}  // namespace eng

/*
 * Runs one worker thread that decodes queued picture and mask files while the loop carries on. A
 * request puts an unfinished result in the map and a job in the queue under one lock; the worker
 * pops the job, decodes it with the lock released, then stores the result and wakes the waiting
 * callers. Taking a result removes it from the map, so the same file can be asked for again. The
 * map entry, not the queue, tells whether a key is still being worked on.
 */
#include "engine/decodeahead.h"

#include <algorithm>

#include "engine/backend.h"
#include "engine/resample.h"

namespace eng {

namespace {

std::string pictureKey(const std::string& path, int width, int height) {
    // One file at two sizes gives two results: "a.png" at 100 x 50 is kept under "a.png#100x50",
    // while a mask uses the bare path.
    return path + "#" + std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::shared_ptr<const Mask> maskFromPicture(const Bitmap& picture) {
    auto m = std::make_shared<Mask>();
    m->width = picture.width;
    m->height = picture.height;
    m->values.resize(static_cast<std::size_t>(m->width) * m->height);
    for (std::size_t i = 0; i < m->values.size(); ++i) {
        const std::uint8_t* p = &picture.rgba[i * 4];
        // The weights add up to 1000, so opaque white gives 255; grey 200 at opacity 128 gives 200
        // * 128 / 255 = 100.
        m->values[i] = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 * p[3] / 255);
    }
    m->shown = shownMaskBounds(*m);
    return m;
}

// The thread starts here and uses the mutex and queue at once, so worker_ has to stay the last
// member declared.
DecodeAhead::DecodeAhead(Backend& backend) : backend_(backend), worker_([this] { work(); }) {}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
        queue_.clear();
    }
    ending_ = true;
    wake_.notify_all();
    worker_.join();
}

void DecodeAhead::picture(const std::string& path, int width, int height) {
    ask({pictureKey(path, width, height), path, width, height, false});
}

void DecodeAhead::mask(const std::string& path) { ask({path, path, 0, 0, true}); }

void DecodeAhead::ask(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = results_.find(job.key); it != results_.end()) {
            // A repeated request queues nothing; it only claims back a result that was forgotten
            // while being decoded.
            it->second.wanted = true;
            return;
        }
        results_[job.key];
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

template <class Part>
auto DecodeAhead::take(const std::string& key, Part part) -> std::remove_reference_t<decltype(part(std::declval<Result&>()))> {
    std::remove_reference_t<decltype(part(std::declval<Result&>()))> out{};
    std::unique_lock lock(mutex_);
    auto it = results_.find(key);
    if (it == results_.end()) return out;
    // A result forgotten while it is being decoded goes when the worker hands it in.
    finished_.wait(lock, [&] {
        // The lock is released during the wait, so the old iterator may be gone and the key is
        // looked up afresh at each wake.
        it = results_.find(key);
        return it == results_.end() || it->second.done;
    });
    if (it == results_.end()) return out;
    // After a failed decode the part is empty, and the caller gets that empty value.
    std::swap(out, part(it->second));
    results_.erase(it);
    return out;
}

std::optional<Bitmap> DecodeAhead::takePicture(const std::string& path, int width, int height) {
    return take(pictureKey(path, width, height), [](Result& r) -> std::optional<Bitmap>& { return r.picture; });
}

std::shared_ptr<const Mask> DecodeAhead::takeMask(const std::string& path) {
    return take(path, [](Result& r) -> std::shared_ptr<const Mask>& { return r.mask; });
}

bool DecodeAhead::pictureDone(const std::string& path, int width, int height) const {
    std::lock_guard lock(mutex_);
    auto it = results_.find(pictureKey(path, width, height));
    return it == results_.end() || it->second.done;
}

std::size_t DecodeAhead::waiting() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [key, result] : results_) n += !result.done;
    return n;
}

void DecodeAhead::waitUntilDone() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] {
        return std::all_of(results_.begin(), results_.end(), [](const auto& entry) { return entry.second.done; });
    });
}

void DecodeAhead::forget() {
    std::lock_guard lock(mutex_);
    // Files not begun go with their results, which nothing would ever finish;
    // a file being decoded now is dropped when the worker hands it in.
    for (const Job& job : queue_) results_.erase(job.key);
    queue_.clear();
    std::erase_if(results_, [](const auto& entry) { return entry.second.done; });
    // Only the file the worker holds can still be unfinished here; asking for it again before it
    // is done sets wanted back to true.
    for (auto& [key, result] : results_) result.wanted = false;
}

void DecodeAhead::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Result made;
        made.done = true;
        // Pictures are asked of the loader at the size they are shown; masks whole.
        const PictureRequest request{job.mask ? 0 : job.width, job.mask ? 0 : job.height, 0, &ending_};
        auto decoded = backend_.decodeImage(job.path, request, nullptr);
        // A decode stopped by ending_ may be incomplete, so its outcome is thrown away.
        if (ending_) break;
        if (decoded) {
            if (job.mask) {
                made.mask = maskFromPicture(*decoded);
            } else {
                // Shrinks only when both sides are too large: 800 x 600 asked for at 400 x 600
                // stays as it is.
                if (job.width > 0 && decoded->width > job.width && decoded->height > job.height)
                    *decoded = shrunk(*decoded, job.width, job.height, &ending_);
                made.picture = std::move(*decoded);
            }
        }
        if (ending_) break;
        {
            std::lock_guard lock(mutex_);
            auto it = results_.find(job.key);
            if (it != results_.end() && !it->second.wanted)
                results_.erase(it);
            else if (it != results_.end())
                it->second = std::move(made);
        }
        // Callers waiting for different keys share this condition, so all of them are woken to
        // check their own.
        finished_.notify_all();
    }
    backend_.workerEnds();
}

}  // namespace eng

#pragma once
// Registrations by id (listeners, handlers, screens' input), safe to change
// while they are being called: one removed during a pass is not called after
// its removal, one added during a pass waits for the next. Higher ranks come
// first; equal ranks keep the order they were added in.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class Registry {
public:
    // Ids start at 1, so 0 can mean "none".
    int add(T value, int rank = 0) {
        const int id = nextId_++;
        auto at = std::find_if(entries_.begin(), entries_.end(), [rank](const Entry& e) { return e.rank < rank; });
        entries_.insert(at, Entry{id, rank, true, std::move(value)});
        return id;
    }

    void remove(int id) {
        for (Entry& e : entries_)
            if (e.id == id) e.live = false;  // erased once no pass is under way
        eraseRemoved();
    }

    void clear() {
        for (Entry& e : entries_) e.live = false;
        eraseRemoved();
    }

    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
    }

    // Offers each value in turn, first to last (or last to first), until
    // take returns true; whether one did.
    template <class Take>
    bool offer(const Take& take, bool lastFirst = false) {
        // The ids present when the pass began: adding or removing during a
        // call changes nothing about who is called next.
        std::vector<int> ids;
        ids.reserve(entries_.size());
        for (const Entry& e : entries_)
            if (e.live) ids.push_back(e.id);
        if (lastFirst) std::reverse(ids.begin(), ids.end());
        ++passes_;
        bool taken = false;
        for (int id : ids) {
            const Entry* e = find(id);
            if (!e) continue;
            T value = e->value;  // a copy: the call may remove it or add others
            if (take(value)) {
                taken = true;
                break;
            }
        }
        --passes_;
        eraseRemoved();
        return taken;
    }

private:
    struct Entry {
        int id;
        int rank;
        bool live;
        T value;
    };

    const Entry* find(int id) const {
        for (const Entry& e : entries_)
            if (e.id == id && e.live) return &e;
        return nullptr;
    }

    void eraseRemoved() {
        if (passes_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    }

    std::vector<Entry> entries_;
    int nextId_ = 1;
    int passes_ = 0;
};

// Plain callbacks, all called in order.
template <class Signature>
class CallbackList : public Registry<std::function<Signature>> {
public:
    template <class... Args>
    void callEach(const Args&... args) {
        this->offer([&](const std::function<Signature>& fn) { return fn(args...), false; });
    }
};

}  // namespace eng

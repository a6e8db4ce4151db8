#pragma once
// Where a fuzz target writes each input for the readers that take a file:
// the folder JIGWELL_FUZZ_SCRATCH names, or a fresh one in /tmp.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzinput {

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        if (const char* given = std::getenv("JIGWELL_FUZZ_SCRATCH"); given != nullptr && *given != '\0') return std::string(given);
        std::string made = "/tmp/jigwell-fuzz-XXXXXX";
        if (mkdtemp(made.data()) == nullptr) std::abort();
        return made;
    }();
    return folder;
}

// The input as the file name in the scratch folder; its path.
inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzzinput

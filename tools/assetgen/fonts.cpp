// Copies every font file of the font table from the system into fonts/.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "shell/fonts.h"
#include "tools/assetgen/generators.h"

namespace assetgen {

// The first font that is missing or cannot be copied ends the run with an exception; fonts copied
// before it stay in place.
void copyFonts(const std::filesystem::path& outDir) {
    for (const shell::fonts::FontFile& font : shell::fonts::allFiles()) {
        const std::filesystem::path from = font.systemPath;
        if (!std::filesystem::is_regular_file(from))
            throw std::runtime_error("font file missing: " + from.string() +
                                     " (scripts/setup.sh installs the font packages)");
        const std::filesystem::path to = outDir / font.resource;
        // The resource name may contain directories, which copy_file would not create.
        std::filesystem::create_directories(to.parent_path());
        std::error_code error;
        // Overwriting lets a repeated run succeed, and the error code lets the message name both
        // paths.
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (error) throw std::runtime_error("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
    }
}

}  // namespace assetgen

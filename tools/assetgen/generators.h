#pragma once
// The asset generator's parts. Each writes its files into outDir and must be
// deterministic: the same sources give byte-identical files.
#include <filesystem>

namespace assetgen {

void generateArt(const std::filesystem::path& outDir);       // every image file, plain, @2x, @4x
void generateMasks(const std::filesystem::path& outDir);     // <n>p<k>@2x.png and @4x.png
void generateOutlines(const std::filesystem::path& outDir);  // 9outline.png ... 24outline.png
void generateSounds(const std::filesystem::path& outDir);    // every .wav
void copyFonts(const std::filesystem::path& outDir);         // fonts/ from the system font table

}  // namespace assetgen

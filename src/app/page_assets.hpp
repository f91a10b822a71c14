#pragma once
// The page carried inside the program: every file of the built page, Brotli-compressed at build
// time by gen/embed_page.cpp into a generated table, looked up by its exact absolute path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

struct PageAsset {
  const char* path;       // "/index.html", "/assets/index-1a2b3c.js", ...
  const char* mime_type;  // chosen from the file's extension when the table was generated
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t size;  // after decompression
};

// The generated table (page_assets.cpp in the build directory).
extern const PageAsset kPageAssets[];
extern const std::size_t kPageAssetCount;

// The asset stored under exactly this path, or null.
const PageAsset* find_page_asset(std::string_view path);

// The asset's bytes, decompressed; nothing if the stored bytes do not decode to the stored size.
std::optional<std::string> decompress(const PageAsset& asset);

}  // namespace qv::app

/*
 * Finds an embedded page file by its exact path with a linear scan of the generated table, and
 * expands its Brotli bytes into a string of the stored size.
 */
#include "page_assets.hpp"

#include <brotli/decode.h>

namespace qv::app {

const PageAsset* find_page_asset(std::string_view path) {
  for (std::size_t i = 0; i < kPageAssetCount; ++i) {
    if (path == kPageAssets[i].path) return &kPageAssets[i];
  }
  return nullptr;
}

std::optional<std::string> decompress(const PageAsset& asset) {
  std::string out(asset.size, '\0');
  std::size_t out_size = out.size();
  auto result = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &out_size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  // A decoded length other than the stored size also counts as damage and yields nothing.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
  return out;
}

}  // namespace qv::app

/*
 * Finds compiled-in files through the table's own look-up functions, which give an index, and
 * decodes the Brotli stream at that index anew on each call. Listing passes on the stored bytes
 * without decoding them, and a page's policy hashes are joined from two lists. Nothing is cached,
 * so the functions share no state but the constant table.
 */
#include <brotli/decode.h>

#include <memory>

#include "context/asset_table.h"

namespace quenlodar::context {
namespace {

using DecoderState = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;

// The whole stream decoded, or none when it is damaged, truncated or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  DecoderState state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
                     &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  // A first guess at the decoded size: 100 stored bytes start with 464. The 64 extra bytes keep
  // the buffer from being empty, which doubling could never enlarge.
  std::vector<std::uint8_t> out(stream.size() * 4 + 64);
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  std::size_t written = 0;
  while (true) {
    // Worked out anew each round, because the resize below may move the buffer; only `written`
    // carries over.
    std::uint8_t* next_out = out.data() + written;
    std::size_t available_out = out.size() - written;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    written = static_cast<std::size_t>(next_out - out.data());
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> asset_get(const AssetTable& table, std::string_view path) {
  auto index = table.find_file(path);
  if (!index) return std::nullopt;
  return brotli_decode(table.files[*index].stored);
}

void asset_iterate(
    const AssetTable& table,
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) {
  for (const AssetFile& file : table.files) visit(file.path, file.stored);
}

std::vector<trellis::CspHash> asset_csp_hashes(const AssetTable& table, std::string_view page) {
  std::vector<trellis::CspHash> hashes(table.global_hashes.begin(), table.global_hashes.end());
  // A page without an entry of its own still gets the global hashes.
  if (auto index = table.find_page(page)) {
    auto own = table.page_hashes[*index].hashes;
    hashes.insert(hashes.end(), own.begin(), own.end());
  }
  return hashes;
}

}  // namespace quenlodar::context

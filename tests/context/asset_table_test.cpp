/*
 * Tests lookup, iteration and CSP hashes on the embedded asset table and on one generated from a
 * fixture folder. Expected contents are read from the source files on disk, hashes are computed
 * again by csp_hash_of, and stored streams are decoded by brotli_decode, so the tables are not
 * measured against themselves. The test for damaged streams fills in a table by hand.
 */
#include <brotli/decode.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/asset_table.h"
#include "read_file.h"
#include "trellis/glib_holders.h"

namespace quenlodar::context {
// Declared here and not in an included header, so the definition linked in has to keep this
// signature.
AssetTable fixture_asset_table();
}

namespace {

using quenlodar::context::asset_csp_hashes;
using quenlodar::context::asset_get;
using quenlodar::context::asset_iterate;
using quenlodar::context::AssetFile;
using quenlodar::context::AssetTable;
using quenlodar::context::embedded_asset_table;
using quenlodar::context::fixture_asset_table;

std::string csp_hash_of(const std::vector<std::uint8_t>& bytes) {
  trellis::glib::Owned<GChecksum, g_checksum_free> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  // Goes in as the room in digest and comes back as the number of bytes written, 32 for SHA-256.
  gsize size = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &size);
  const trellis::glib::OwnedChars base64(g_base64_encode(digest, size));
  return "'sha256-" + std::string(base64.get()) + "'";
}

// Collects the pairs as copies, with the bytes still compressed, so that tests can index them
// after the iteration.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> iterate(const AssetTable& table) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pairs;
  asset_iterate(table, [&](std::string_view path, std::span<const std::uint8_t> stored) {
    pairs.emplace_back(std::string(path), std::vector<std::uint8_t>(stored.begin(), stored.end()));
  });
  return pairs;
}

std::vector<std::uint8_t> brotli_decode(const std::vector<std::uint8_t>& stored, std::size_t size) {
  // The spare byte lets a stream that decodes to one byte too many show up as a size difference,
  // and gives an empty file a buffer that is not empty.
  std::vector<std::uint8_t> plain(size + 1);
  std::size_t decoded = plain.size();
  EXPECT_EQ(BrotliDecoderDecompress(stored.size(), stored.data(), &decoded, plain.data()),
            BROTLI_DECODER_RESULT_SUCCESS);
  plain.resize(decoded);
  return plain;
}

const std::string kUi = QD_SOURCE_DIR "/ui/";
// The order counts: the iteration test compares it position by position.
const char* const kPages[] = {"/start.js", "/index.html", "/logo.png", "/style.css"};

TEST(EmbeddedAssets, EveryFileDecodesToTheBytesInUi) {
  AssetTable table = embedded_asset_table();
  for (const char* path : kPages) {
    auto plain = asset_get(table, path);
    ASSERT_TRUE(plain) << path;
    // The pointer steps over the leading slash because kUi already ends in one.
    EXPECT_EQ(*plain, read_file(kUi + (path + 1))) << path;
  }
}

TEST(EmbeddedAssets, IteratesTheStoredStreamsInStoredOrder) {
  auto pairs = iterate(embedded_asset_table());
  ASSERT_EQ(pairs.size(), std::size(kPages));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first, kPages[i]);
    auto file = read_file(kUi + (kPages[i] + 1));
    EXPECT_EQ(brotli_decode(pairs[i].second, file.size()), file) << kPages[i];
  }
}

TEST(EmbeddedAssets, EveryPageGetsTheStartScriptHash) {
  AssetTable table = embedded_asset_table();
  std::string expected = csp_hash_of(read_file(kUi + "start.js"));
  // Eight characters of 'sha256- with its opening quote, 44 of base64 for 32 bytes, and the
  // closing quote make 53.
  ASSERT_EQ(expected.size(), 53u);
  // The script hash does not depend on the page, so an unknown or empty page name gets it too.
  for (const char* page : {"/index.html", "/other.html", ""}) {
    auto hashes = asset_csp_hashes(table, page);
    ASSERT_EQ(hashes.size(), 1u) << page;
    EXPECT_EQ(hashes[0].kind, trellis::CspHashKind::Script);
    EXPECT_EQ(hashes[0].value, expected);
  }
}

TEST(EmbeddedAssets, OnlyExactKeysAreFound) {
  AssetTable table = embedded_asset_table();
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL inside "/start.js\0"; as a C string it would shrink to the valid
  // key "/start.js".
  for (std::string_view path :
       {"index.html"sv, "/INDEX.HTML"sv, "/Index.html"sv, "/"sv, ""sv, "/missing.js"sv,
        "/start.jsx"sv, "/start.js\0"sv, "//start.js"sv, "/ui/start.js"sv}) {
    EXPECT_FALSE(asset_get(table, path)) << path;
  }
}

TEST(AssetGet, ADamagedStreamGivesNothing) {
  auto start = embedded_asset_table().files[0];
  ASSERT_EQ(start.path, "/start.js");
  std::vector<std::uint8_t> stored(start.stored.begin(), start.stored.end());
  // Static, because the entries of the static array below view these bytes.
  static std::vector<std::uint8_t> truncated, trailing, flipped, garbage, empty;
  truncated.assign(stored.begin(), stored.end() - 1);
  trailing = stored;
  trailing.push_back(0);
  flipped = stored;
  // Turning over all eight bits makes sure that the byte differs from the stored one.
  flipped[flipped.size() / 2] ^= 0xff;
  garbage = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03};
  empty.clear();
  // The views are taken here, so the vectors must be filled before and left alone afterwards. The
  // array is static so that the lambda can use it without a capture.
  static const AssetFile files[] = {
      {"/truncated", truncated}, {"/trailing", trailing}, {"/garbage", garbage},
      {"/empty", empty},         {"/flipped", flipped},   {"/good", start.stored},
  };
  AssetTable table;
  table.files = files;
  table.find_file = [](std::string_view path) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < std::size(files); ++i) {
      if (files[i].path == path) return i;
    }
    return std::nullopt;
  };
  table.find_page = [](std::string_view) -> std::optional<std::size_t> { return std::nullopt; };

  EXPECT_FALSE(asset_get(table, "/truncated"));
  EXPECT_FALSE(asset_get(table, "/trailing"));
  EXPECT_FALSE(asset_get(table, "/garbage"));
  EXPECT_FALSE(asset_get(table, "/empty"));
  // A flipped byte in a compressed block either breaks the stream or changes the text.
  auto damaged = asset_get(table, "/flipped");
  if (damaged) {
    EXPECT_NE(*damaged, read_file(kUi + "start.js"));
  }
  // The intact stream in the same table shows that the refusals above come from the data and not
  // from the handmade table.
  auto good = asset_get(table, "/good");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, read_file(kUi + "start.js"));
}

// The generator on a folder of its own: binary bytes, an empty file, texts that need escaping and
// keys of equal length.
TEST(GeneratedTable, KeepsEveryFileExactly) {
  AssetTable table = fixture_asset_table();
  const std::string dir = QD_FIXTURE_DIR "/fixture_ui/";
  const char* const files[] = {"/app.js", "/page.html", "/data.bin", "/empty.css"};
  auto pairs = iterate(table);
  ASSERT_EQ(pairs.size(), std::size(files));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first, files[i]);
    auto plain = asset_get(table, files[i]);
    ASSERT_TRUE(plain) << files[i];
    EXPECT_EQ(*plain, read_file(dir + (files[i] + 1))) << files[i];
  }
  // An empty file is found and has no content, which differs from a key that is not there.
  EXPECT_TRUE(asset_get(table, "/empty.css")->empty());
  // The beginning of a key is no match.
  EXPECT_FALSE(asset_get(table, "/page.htm"));
}

TEST(GeneratedTable, HashesEveryScriptAndListsEveryPage) {
  AssetTable table = fixture_asset_table();
  std::string expected = csp_hash_of(read_file(QD_FIXTURE_DIR "/fixture_ui/app.js"));
  ASSERT_EQ(table.global_hashes.size(), 1u);
  EXPECT_EQ(table.global_hashes[0].value, expected);
  ASSERT_EQ(table.page_hashes.size(), 1u);
  EXPECT_EQ(table.page_hashes[0].page, "/page.html");
  // A page without hashes of its own is still listed, and the script's hash stands in the global
  // list.
  EXPECT_TRUE(table.page_hashes[0].hashes.empty());
  // The result is an index into page_hashes. A stored file that is not a page, like the style
  // sheet, has none.
  EXPECT_EQ(table.find_page("/page.html"), 0u);
  EXPECT_EQ(table.find_page("/empty.css"), std::nullopt);
}

}  // namespace

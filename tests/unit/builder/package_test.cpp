/*
 * Builds whole installers from a small payload and takes the bytes apart by hand, using only
 * offsets, checksums and zlib, so the builder's output is checked without the package reader. The
 * fixture writes the payload and Build turns it into an installer string; FindSetup then locates
 * the package section inside that string. The tests cover repeatable output, the chunk layout, the
 * size limit on settings, and the removal of the section to get the runtime back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "builder/commands/build_command.h"
#include "builder/manifest/manifest.h"
#include "builder_fixture.h"
#include "package/checksum.h"
#include "package/format.h"

namespace {

using builder_test::FakeRuntime;
using builder_test::ScratchDir;

// The pointer is into the string's own buffer and is valid only while the string lives unchanged.
const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct Section {
  uint32_t rawOffset, rawSize;
};

// The PE header's offset is stored at 0x3C. From there, +6 is the section count and +20 the
// optional header's size; the section table starts after the 24 bytes of signature and file header
// plus that size. Entries are 40 bytes, with the raw size at +16 and the raw offset at +20.
// Without a .setup entry both results are zero.
Section FindSetup(const std::string& exe) {
  uint32_t pe = pkg::LoadU32(U8(exe) + 0x3C);
  uint16_t n = pkg::LoadU16(U8(exe) + pe + 6);
  size_t table = pe + 24 + pkg::LoadU16(U8(exe) + pe + 20);
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t* e = U8(exe) + table + 40 * i;
    if (std::string(reinterpret_cast<const char*>(e)) == ".setup")
      return {pkg::LoadU32(e + 20), pkg::LoadU32(e + 16)};
  }
  return {0, 0};
}

std::string Inflate(const std::string& in) {
  // uncompress cannot grow its output, so the buffer is 64 MiB up front; n goes in as the capacity
  // and comes back as the real length.
  std::string out(64 << 20, '\0');
  uLongf n = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &n, U8(in), in.size()), Z_OK);
  out.resize(n);
  return out;
}

std::string Random(size_t n, unsigned seed) {
  // A fixed seed makes the payload the same in each run, and the engine's sequence is set by the
  // C++ standard.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() % 7);  // compressible, not trivial
  return s;
}

class PackageBuild : public ::testing::Test {
 protected:
  PackageBuild() : dir_("package") {
    dir_.Write("payload/big.bin", Random(5 << 20, 1));
    dir_.Write("payload/empty.txt", "");
    dir_.Write("payload/sub/small.txt", "small");
  }
  // A non-empty extra replaces the fast settings, so callers that want level 1 must repeat it. The
  // [[files]] table comes last because TOML keys belong to the header above them.
  std::string Build(const std::string& extra = "") {
    std::string manifest = "[product]\nname = \"Demo\"\n" + (extra.empty() ? fast_ : extra) + "\n[[files]]\nsource = \"payload\"\n";
    BuildPlan plan = LoadManifestText(manifest, (dir_.path() / "m.toml").string());
    PackageStats stats;
    return MakeInstaller(plan, FakeRuntime(), &stats);
  }
  ScratchDir dir_;
  // Level 1 keeps the sanitizer build quick; the chunking does not depend on it.
  const std::string fast_ = "[package]\ncompression_level = 1\n";
};

TEST_F(PackageBuild, SameInputsGiveTheSameBytes) {
  std::string a = Build(), b = Build();
  EXPECT_EQ(a.size(), b.size());
  // Compared as a truth value so that a mismatch does not print megabytes of binary.
  EXPECT_TRUE(a == b);
  std::string c = Build("[package]\ncompression_level = 1\nprotection = \"cipher\"\ncipher_key = \"0011223344556677\"\n");
  // Encryption must be repeatable as well: the same key and inputs give the same bytes.
  EXPECT_TRUE(c == Build("[package]\ncompression_level = 1\nprotection = \"cipher\"\ncipher_key = \"0011223344556677\"\n"));
  EXPECT_FALSE(a == c);
}

TEST_F(PackageBuild, ChunksCloseAfterAFixedLengthOfItemStream) {
  std::string exe = Build();
  Section s = FindSetup(exe);
  ASSERT_NE(s.rawOffset, 0u);
  const uint8_t* h = U8(exe) + s.rawOffset;
  ASSERT_EQ(pkg::LoadU32(h), pkg::kPackageMagic);
  uint32_t files = pkg::LoadU32(h + pkg::kOffFileCount);
  ASSERT_EQ(files, 3u);
  EXPECT_EQ(pkg::LoadU32(h + pkg::kOffFileSizes), 5u << 20);  // sorted: big, empty, sub/small
  // The file size table has 4 bytes per file, 12 here, and is followed by the settings block and
  // then the data.
  size_t dataStart = pkg::kOffFileSizes + 4 * files + pkg::LoadU32(h + pkg::kOffSettingsSize);
  uint32_t dataLength = pkg::LoadU32(h + pkg::kOffDataLength);
  EXPECT_EQ(pkg::LoadU32(h + pkg::kOffPackageLength), dataStart + dataLength);
  EXPECT_EQ(pkg::PackageChecksum(h + dataStart, dataLength), pkg::LoadU32(h + pkg::kOffDataChecksum));
  // The image checksum covers the installer's bytes from PE + 92 to the package.
  uint32_t pe = pkg::LoadU32(U8(exe) + 0x3C);
  // Starting at 92 leaves out the section count at 6, the sizes at 32 and 80, and the PE checksum,
  // which ends just before 92.
  EXPECT_EQ(pkg::PackageChecksum(U8(exe) + pe + 92, s.rawOffset - pe - 92),
            pkg::LoadU32(h + pkg::kOffImageChecksum));

  std::string stream;
  std::vector<size_t> sizes;
  // A chunk is a 4-byte stored length, a 4-byte checksum and the stored bytes. The checksum covers
  // the compressed bytes, so it is compared before inflating.
  for (size_t at = dataStart; at < dataStart + dataLength;) {
    uint32_t stored = pkg::LoadU32(h + at);
    std::string chunk(reinterpret_cast<const char*>(h + at + 8), stored);
    EXPECT_EQ(pkg::PackageChecksum(U8(chunk), stored), pkg::LoadU32(h + at + 4));
    std::string plain = Inflate(chunk);
    sizes.push_back(plain.size());
    stream += plain;
    at += 8 + stored;
  }
  // 5 MiB + records: full chunks, then a short one.
  ASSERT_EQ(sizes.size(), stream.size() / pkg::kBuilderChunkSize + 1);
  for (size_t i = 0; i + 1 < sizes.size(); i++) EXPECT_EQ(sizes[i], pkg::kBuilderChunkSize);
  EXPECT_LT(sizes.back(), pkg::kBuilderChunkSize);
  // Three items, the first straddling the chunk boundary.
  size_t at = 0, items = 0;
  // An item is a 4-byte length and that many bytes. Hopping over the lengths must land exactly on
  // the end of the stream.
  while (at + 4 <= stream.size()) {
    at += 4 + pkg::LoadU32(U8(stream) + at);
    ++items;
  }
  EXPECT_EQ(at, stream.size());
  EXPECT_EQ(items, 3u);
}

// The runtime takes a settings block that inflates past 128 MiB for damage,
// so the builder never writes one, however well it compresses.
TEST_F(PackageBuild, SettingsPast128MiBAreRefused) {
  // This one file already fills the limit, so the other settings push the block past it, while a
  // run of one letter compresses to very little.
  dir_.Write("licence.txt", std::string(pkg::kMaxInflatedSettings, 'a'));
  try {
    Build(fast_ + "[pages]\nlicences = [\"licence.txt\"]\n");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the settings exceed 128 MiB"), std::string::npos) << e.what();
  }
}

// Stripping the section as the runtime does for its uninstaller (subtract the
// raw size, drop the entry) must give back the runtime's own headers.
TEST_F(PackageBuild, StrippingTheSectionRestoresTheRuntime) {
  for (const char* extra : {"", "[package]\ncompression_level = 1\ndata_from_file = true\n"}) {
    SCOPED_TRACE(extra);
    std::string exe = Build(extra);
    std::string runtime = FakeRuntime();
    Section s = FindSetup(exe);
    std::string copy = exe.substr(0, s.rawOffset);
    uint8_t* p = reinterpret_cast<uint8_t*>(&copy[0]);
    uint32_t pe = pkg::LoadU32(p + 0x3C);
    // These edits undo what adding the section did: one section less, and the raw size taken off
    // the initialized data size at 32 and the image size at 80.
    pkg::StoreU16(p + pe + 6, pkg::LoadU16(p + pe + 6) - 1);
    pkg::StoreU32(p + pe + 32, pkg::LoadU32(p + pe + 32) - s.rawSize);
    pkg::StoreU32(p + pe + 80, pkg::LoadU32(p + pe + 80) - s.rawSize);
    // 24 bytes of signature and file header, 224 of optional header and four entries of 40 lead to
    // the fifth entry, the added one.
    std::memset(p + pe + 24 + 224 + 4 * 40, 0, 40);
    ASSERT_GE(copy.size(), runtime.size());
    EXPECT_TRUE(copy.substr(0, runtime.size()) == runtime);
    EXPECT_EQ(copy.find_first_not_of('\0', runtime.size()), std::string::npos);  // alignment padding only
    if (*extra) {
      // Data read from the file runs to its end: nothing may follow the package.
      const uint8_t* h = U8(exe) + s.rawOffset;
      EXPECT_EQ(s.rawOffset + pkg::LoadU32(h + pkg::kOffPackageLength), exe.size());
      EXPECT_EQ(s.rawSize % 0x1000, 0u);
    }
  }
}

}  // namespace

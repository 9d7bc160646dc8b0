/*
 * Builds installers in memory and opens them as the runtime does, to check which uninstaller image
 * comes out. UninstallerOf is the shared step: it opens the package, loads the settings, builds
 * the image and returns the first failing code. Two tests carry the program from SignedProgram
 * inside the installer; the other two have the image cut from the installer's own bytes. Damage is
 * done by patching the finished bytes at offsets read from the PE header or the package.
 */
#include <gtest/gtest.h>

#include <string>

#include "builder/commands/build_command.h"
#include "builder/manifest/manifest.h"
#include "builder/pe/pe_image.h"
#include "builder/pe/signature_info.h"
#include "builder_fixture.h"
#include "package/format.h"
#include "package/package_reader.h"
#include "package/product_flags.h"

namespace {

using builder_test::FakeRuntime;
using builder_test::ReferencePeChecksum;
using builder_test::ScratchDir;

struct Opened {
  pkg::SetupPackage package;
  pkg::PackageSettings settings;
};

// What the runtime makes of `exe` as its uninstaller: 0 and the image, or a
// corrupt-package code.
int UninstallerOf(const std::string& exe, std::string* image) {
  const auto* data = reinterpret_cast<const uint8_t*>(exe.data());
  pkg::MemoryByteSource source(data, exe.size());
  pkg::FileBytesMapper mapper(data, exe.size());
  Opened o;
  // The order is fixed: the settings come out of the opened package, and the image needs both. A
  // nonzero code ends the chain and leaves *image as it was.
  if (int code = pkg::OpenPackage(source, mapper, o.package)) return code;
  if (int code = pkg::LoadSettings(o.package, o.settings)) return code;
  pkg::RuntimeImage ri;
  if (int code = pkg::BuildRuntimeImage(o.package, o.settings, ri)) return code;
  image->assign(ri.bytes.Data(), size_t(ri.bytes.Len()));
  return 0;
}

// A stand-in for a signed program: the runtime with a certificate table.
std::string SignedProgram() {
  std::string p = FakeRuntime();
  const uint32_t pe = pkg::LoadU32(reinterpret_cast<const uint8_t*>(p.data()) + pkg::kPeOffsetField);
  std::string entry;
  const std::string der = std::string("\x30\x0A\x06\x03\x55\x04\x03\x0C\x03Pub", 12);
  // The length counts its own 8 header bytes: 8 + 12 = 20. The entry is then padded to a multiple
  // of 8, (20 + 7) / 8 * 8 = 24, and the directory gets the padded size.
  const uint32_t length = 8 + uint32_t(der.size());
  for (uint32_t v : {length, 0x00020200u}) entry += std::string(reinterpret_cast<const char*>(&v), 4);
  entry += der;
  entry.resize((entry.size() + 7) / 8 * 8, '\0');
  // The security directory holds a file offset, not a virtual address, so the table's place is the
  // program's size before the entry is appended. Both replacements below keep the length, so the
  // offset still holds at the return.
  uint32_t at = uint32_t(p.size()), size = uint32_t(entry.size());
  p.replace(pe + pkg::kPeSecurityDirectoryField, 4, reinterpret_cast<const char*>(&at), 4);
  p.replace(pe + pkg::kPeSecurityDirectoryField + 4, 4, reinterpret_cast<const char*>(&size), 4);
  return p + entry;
}

class SignedUninstaller : public ::testing::Test {
 protected:
  SignedUninstaller() : dir_("signed") { dir_.Write("payload/a.txt", "alpha"); }
  BuildPlan Plan(bool carried) {
    BuildPlan plan = LoadManifestText("[product]\nname = \"S\"\n[[files]]\nsource = \"payload\"\n",
                                      (dir_.path() / "m.toml").string());
    // ORed in after loading, so flags set from the manifest stay. The tests that set it also pass
    // a program to WriteInstaller.
    if (carried) plan.options.productFlags2 |= pkg::kFlags2SignedUninstaller;
    return plan;
  }
  ScratchDir dir_;
};

TEST_F(SignedUninstaller, TheRuntimeTakesTheCarriedProgramByteForByte) {
  const std::string program = SignedProgram();
  PackageStats stats;
  StringSink sink;
  WriteInstaller(Plan(true), FakeRuntime(), &sink, &stats, BuildProgress(), program);
  std::string image;
  ASSERT_EQ(UninstallerOf(sink.bytes(), &image), 0);
  EXPECT_TRUE(image == program);
  std::vector<SignatureInfo> found = FindSignatures(image);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].type, 2);
  EXPECT_TRUE(found[0].atEnd);
  EXPECT_EQ(found[0].names, std::vector<std::string>{"Pub"});
}

TEST_F(SignedUninstaller, ADamagedLengthIsACorruptPackage) {
  PackageStats stats;
  StringSink sink;
  WriteInstaller(Plan(true), FakeRuntime(), &sink, &stats, BuildProgress(), SignedProgram());
  std::string exe = sink.bytes();
  // Worked out on the bare runtime but used in the installer, so the section must start at the
  // same offset in both. Adding the stored package length gives the first byte after the package,
  // where the carried program's length stands.
  const size_t setup = SetupSectionOffset(FakeRuntime(), InspectRuntime(FakeRuntime()));
  const size_t after = setup + pkg::LoadU32(reinterpret_cast<const uint8_t*>(exe.data()) + setup +
                                            pkg::kOffPackageLength);
  // Zero leaves no program, and 0x7FFFFFF0 runs far past the end of the file while still positive
  // as a signed 32-bit number. Each pass overwrites the same four bytes, so the cases are
  // independent.
  for (uint32_t length : {0u, 0x7FFFFFF0u}) {
    exe.replace(after, 4, reinterpret_cast<const char*>(&length), 4);
    std::string image;
    EXPECT_EQ(UninstallerOf(exe, &image), pkg::kCorruptImageRead) << length;
  }
}

// Signing fills in the certificate-table entry after the build; the image
// checksum must still hold, and the plain uninstaller is still cut out.
TEST_F(SignedUninstaller, TheImageChecksumIgnoresTheCertificateTableEntry) {
  PackageStats stats;
  std::string exe = MakeInstaller(Plan(false), FakeRuntime(), &stats);
  const uint32_t pe = pkg::LoadU32(reinterpret_cast<const uint8_t*>(exe.data()) + pkg::kPeOffsetField);
  const uint32_t entry[2] = {uint32_t(exe.size()), 16};
  exe.replace(pe + pkg::kPeSecurityDirectoryField, 8, reinterpret_cast<const char*>(entry), 8);
  std::string image;
  EXPECT_EQ(UninstallerOf(exe, &image), 0);
  exe[pe + pkg::kPeChecksumStart + 4] ^= 1;  // any other header byte still counts
  EXPECT_EQ(UninstallerOf(exe, &image), pkg::kCorruptImageChecksum);
}

// The runtime cuts the package out of its own file for the uninstaller; the
// checksum it then carries must be of its own bytes, not of the installer's.
TEST_F(SignedUninstaller, AnUnsignedBuildsUninstallerHasItsOwnChecksum) {
  std::string runtime = FakeRuntime();
  const uint32_t pe = pkg::LoadU32(reinterpret_cast<const uint8_t*>(runtime.data()) + pkg::kPeOffsetField);
  const size_t field = pe + pkg::kPeFileChecksumField;
  // The value is nonzero but not the right sum, so copying it through unchanged would fail the
  // comparisons below.
  runtime[field] = 1;  // linked with a checksum
  PackageStats stats;
  std::string exe = MakeInstaller(Plan(false), runtime, &stats);
  ASSERT_EQ(pkg::LoadU32(reinterpret_cast<const uint8_t*>(exe.data()) + field), ReferencePeChecksum(exe, field));
  std::string image;
  ASSERT_EQ(UninstallerOf(exe, &image), 0);
  // A shorter image shows that the package was cut away, so the two checksums cover different
  // bytes.
  ASSERT_LT(image.size(), exe.size());
  EXPECT_EQ(pkg::LoadU32(reinterpret_cast<const uint8_t*>(image.data()) + field), ReferencePeChecksum(image, field));

  // A program linked without a checksum keeps none.
  PackageStats again;
  ASSERT_EQ(UninstallerOf(MakeInstaller(Plan(false), FakeRuntime(), &again), &image), 0);
  EXPECT_EQ(pkg::LoadU32(reinterpret_cast<const uint8_t*>(image.data()) + field), 0u);
}

}  // namespace

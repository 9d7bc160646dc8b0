/*
 * Checks that an installer streamed to disk in pieces is the same as one assembled in memory. The
 * first tests take the parts streaming rests on: summing pieces apart and moving written data up
 * within the sink. StreamedBuild then runs whole builds over a payload large enough for several
 * chunks, with and without data_from_file, and compares bytes, progress reports and the PE
 * checksum. The last test covers the progress text alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/commands/build_command.h"
#include "builder/manifest/manifest.h"
#include "builder/core/output_sink.h"
#include "package/pe_checksum.h"
#include "builder/commands/progress_line.h"
#include "builder_fixture.h"
#include "package/format.h"

namespace {

using builder_test::FakeRuntime;
using builder_test::ReferencePeChecksum;
using builder_test::ScratchDir;

// Binary mode keeps line-end bytes as they are. A file that can't be opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The checksum adds 16-bit little-endian words, so a piece starting at an odd offset has its bytes
// in the other halves. With cut = 3 the head ends in 0x0003 and the tail's first byte must count
// as 0x0400, together the word 0x0403 of the whole. WordSumAt takes the piece's offset for this
// reason.
TEST(ParitySum, APieceSummedAloneMatchesTheWholeAtAnyOffset) {
  const std::string whole = "\x01\x02\x03\x04\x05\x06\x07\xFF\xFE";
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    pkg::ByteParitySum head, tail, all;
    head.Add(whole.data(), cut);
    // The tail arrives in two pieces of odd length, as chunks do.
    size_t mid = cut + (whole.size() - cut) / 2;
    tail.Add(whole.data() + cut, mid - cut);
    tail.Add(whole.data() + mid, whole.size() - mid);
    all.Add(whole.data(), whole.size());
    EXPECT_EQ(pkg::FinishPeChecksum(head.WordSumAt(0) + tail.WordSumAt(cut), whole.size()),
              pkg::FinishPeChecksum(all.WordSumAt(0), whole.size()))
        << cut;
  }
}

TEST(OutputSink, MoveUpShiftsOverlappingBlocksIntact) {
  StringSink sink;
  std::string data;
  // Four bytes of a running counter differ from block to block, so a block that is lost, repeated
  // or misplaced shows up.
  for (int i = 0; i < (9 << 20) / 4; ++i) data += std::string(reinterpret_cast<char*>(&i), 4);
  sink.WriteAt(10, data);
  // The shift of 4095 bytes is far smaller than the 9 MiB moved, so source and target overlap, and
  // copying upwards from the front would overwrite bytes not yet read.
  sink.MoveUp(10, data.size(), 4095);
  EXPECT_TRUE(sink.bytes().substr(10 + 4095) == data);
}

class StreamedBuild : public ::testing::Test {
 protected:
  StreamedBuild() : dir_("streaming") {
    std::string big;
    // 1,179,648 pieces of 6 or 7 bytes give about 8.1 million bytes, which the build must split
    // into at least two chunks.
    for (int i = 0; i < (9 << 20) / 8; ++i) big += "chunk" + std::to_string(i % 97);
    dir_.Write("payload/big.bin", big);
    dir_.Write("payload/a.txt", "a");
  }
  BuildPlan Plan(const std::string& package) {
    return LoadManifestText("[product]\nname = \"S\"\n[package]\ncompression_level = 1\n" + package +
                                "\n[[files]]\nsource = \"payload\"\n",
                            (dir_.path() / "m.toml").string());
  }
  ScratchDir dir_;
};

// The file on disk gets the same bytes as the one held in memory, also when
// the data area has to move up for the alignment padding.
TEST_F(StreamedBuild, TheOutputFileEqualsTheInstallerInMemory) {
  for (const char* package : {"", "data_from_file = true"}) {
    SCOPED_TRACE(package);
    std::string runtime = FakeRuntime();
    dir_.Write("rt.exe", runtime);
    // Has to match the text in Plan apart from the runtime line; MakeInstaller is handed the
    // runtime's bytes directly instead.
    dir_.Write("m.toml", "[product]\nname = \"S\"\n[package]\ncompression_level = 1\n" + std::string(package) +
                             "\nruntime = \"rt.exe\"\n[[files]]\nsource = \"payload\"\n");
    PackageStats stats;
    const std::string memory = MakeInstaller(Plan(package), runtime, &stats);
    BuildRequest request;
    request.manifest = (dir_.path() / "m.toml").string();
    request.output = (dir_.path() / "out.exe").string();
    std::vector<BuildPosition> seen;
    BuildResult r = RunBuild(request, [&](const BuildPosition& at) { seen.push_back(at); });
    // Within the large file too, and never backwards.
    ASSERT_GT(seen.size(), 2u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].bytes, seen[i - 1].bytes);
    EXPECT_EQ(seen.back().files, 2u);
    EXPECT_EQ(seen.back().totalFiles, 2u);
    EXPECT_EQ(seen.back().bytes, seen.back().totalBytes);
    EXPECT_GE(r.stats.chunks, 2u);
    EXPECT_TRUE(ReadAll(request.output) == memory);
    EXPECT_EQ(r.installerBytes, memory.size());
    EXPECT_FALSE(std::filesystem::exists(request.output + ".partial"));
  }
}

TEST_F(StreamedBuild, APeChecksumOfTheRuntimeIsRecomputedOverTheWholeInstaller) {
  std::string runtime = FakeRuntime();
  // CheckSum lies 64 bytes into a PE optional header, so this literal depends on where FakeRuntime
  // places that header.
  const size_t field = 0x98 + 64;
  runtime[field] = 1;  // the runtime carries one
  for (const char* package : {"", "data_from_file = true"}) {
    SCOPED_TRACE(package);
    PackageStats stats;
    const std::string exe = MakeInstaller(Plan(package), runtime, &stats);
    EXPECT_EQ(pkg::LoadU32(reinterpret_cast<const uint8_t*>(exe.data()) + field), ReferencePeChecksum(exe, field));
  }
}

TEST(ProgressLine, SaysFilesBytesRateAndTimeLeft) {
  struct Row {
    BuildPosition at;
    double seconds;
    const char* text;
  } rows[] = {
      {{0, 10, 0, 100 << 20}, 0.0, "0/10 files, 0.0/100.0 MiB, 0.0 MiB/s"},
      {{5, 10, 50 << 20, 100 << 20}, 2.0, "5/10 files, 50.0/100.0 MiB, 25.0 MiB/s, 2 s left"},
      {{1, 9, 1 << 20, 3601ull << 20}, 1.0, "1/9 files, 1.0/3601.0 MiB, 1.0 MiB/s, 1 h 00 min left"},
      {{1, 9, 1 << 20, 91 << 20}, 1.0, "1/9 files, 1.0/91.0 MiB, 1.0 MiB/s, 1 min 30 s left"},
  };
  // The time left is the remaining bytes over the average rate: 50 MiB in 2 s is 25 MiB/s, so the
  // other 50 MiB take 2 s. Ninety MiB at 1 MiB/s give 1 min 30 s. With nothing done at 0 s the
  // rate is 0.0 and no time is shown.
  for (const Row& r : rows) EXPECT_EQ(ProgressLine::Text(r.at, r.seconds), r.text);
}

}  // namespace

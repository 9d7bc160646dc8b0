/*
 * Checks the deflater by unpacking its output with zlib and by comparing sizes between levels.
 */
#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "builder/core/deflate.h"

namespace {

std::string Inflated(const std::string& z, size_t size) {
  std::string out(size, '\0');
  uLongf n = static_cast<uLongf>(size);
  // On entry n is the room in the buffer, on return the bytes written, so a short result is
  // visible after the resize.
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(z.data()),
                       static_cast<uLong>(z.size())),
            Z_OK);
  out.resize(n);
  return out;
}

// Text like a program's: runs of near repeats that a thorough parse encodes shorter.
std::string Sample() {
  std::string s;
  unsigned x = 7;
  for (int i = 0; i < 200000; ++i) {
    // The fixed seed and wrapping unsigned arithmetic give the same text on each call, which the
    // comparison of two runs relies on.
    x = x * 1103515245u + 12345u;
    s += "push ebp; mov ebp, esp; call 0x" + std::to_string((x >> 16) % 4096) + "\n";
  }
  return s;
}

TEST(Deflate, EveryLevelGivesAZlibStreamOfTheSameBytes) {
  const std::string in = Sample();
  size_t sizes[3];
  int levels[3] = {1, 9, kStrongDeflateLevel};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(levels[i]);
    std::string z = Deflate(in, levels[i]);
    EXPECT_TRUE(Inflated(z, in.size()) == in);
    sizes[i] = z.size();
  }
  // Each higher level must really pay off on this sample, not merely match the one before.
  EXPECT_LT(sizes[1], sizes[0]);
  EXPECT_LT(sizes[2], sizes[1]);
  EXPECT_TRUE(Inflated(Deflate("", kStrongDeflateLevel), 0).empty());
}

TEST(Deflate, TheStrongDeflaterIsDeterministic) {
  const std::string in = Sample();
  EXPECT_TRUE(Deflate(in, kStrongDeflateLevel) == Deflate(in, kStrongDeflateLevel));
}

}  // namespace

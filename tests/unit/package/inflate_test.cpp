#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "package/format.h"
#include "package/inflate.h"
#include "package/mask.h"
#include "package/package_header.h"
#include "package/settings_reader.h"

namespace {

std::string Deflate(const std::string& plain) {
    uLongf n = compressBound(plain.size());
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(plain.data()),
                        plain.size(), 9),
              Z_OK);
    out.resize(n);
    return out;
}

bool InflateText(const std::string& stored, std::string* plain, bool failOnDataError = true) {
    String out;
    bool ok = pkg::Inflate(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), out,
                           pkg::kMaxInflated, nullptr, failOnDataError);
    plain->assign(out.Data(), size_t(out.Len()));
    return ok;
}

const std::string kPlain = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "bin\\deep\\er\\notes.txt " + std::to_string(i * 7919 % 1000) + "\n";
    return s;
}();

TEST(Inflate, SoundStreamAndAStreamCutShort) {
    std::string stored = Deflate(kPlain), plain;
    EXPECT_TRUE(InflateText(stored, &plain));
    EXPECT_EQ(plain, kPlain);
    // Cut short: no error from zlib, a shorter result for the checks after it.
    EXPECT_TRUE(InflateText(stored.substr(0, stored.size() / 2), &plain));
    EXPECT_LT(plain.size(), kPlain.size());
}

// A changed stream that still decodes, or whose codes break, must not pass
// as file data: the chunk checksum covers the stored bytes, and a builder's
// bug or a patched package can make it agree. The settings block has its
// own checksum over the result, so there the data error is left to it.
TEST(Inflate, DataErrorsFailWhenAsked) {
    std::string plain;
    std::string badAdler = Deflate(kPlain);
    badAdler[badAdler.size() - 1] ^= 1;
    EXPECT_FALSE(InflateText(badAdler, &plain));
    EXPECT_TRUE(InflateText(badAdler, &plain, false));
    EXPECT_EQ(plain, kPlain);
    std::string badCodes = Deflate(kPlain);
    for (size_t i = 2; i < 40; ++i) badCodes[i] = char(0xFF);
    EXPECT_FALSE(InflateText(badCodes, &plain));
    std::string badHeader = Deflate(kPlain);
    badHeader[0] = 0x79;  // not a zlib header
    EXPECT_FALSE(InflateText(badHeader, &plain));
}

// A bound stops the inflate as soon as it is crossed, without first
// reserving room for everything the stream claims.
TEST(Inflate, StopsAtItsBound) {
    std::string stored = Deflate(kPlain);
    for (size_t bound : {size_t(1), size_t(20000), kPlain.size() - 1}) {
        SCOPED_TRACE(bound);
        String out;
        EXPECT_FALSE(pkg::Inflate(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), out, bound));
        EXPECT_LE(size_t(out.Capacity()), bound + pkg::kInflatePiece * 2 + 2);
    }
    String out;
    EXPECT_TRUE(pkg::Inflate(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), out, kPlain.size()));
    EXPECT_EQ(size_t(out.Len()), kPlain.size());
}

// A settings block of a few hundred KiB that inflates past what the builder
// ever writes is package damage with the settings' own code, not a request
// for more memory than a 32-bit process has.
TEST(Inflate, SettingsBombIsDamage) {
    std::string stored = Deflate(std::string(pkg::kMaxInflatedSettings + 1, '\0'));
    ASSERT_LT(stored.size(), size_t(pkg::kMaxSettingsSize));
    pkg::PackageHeader header;
    header.settingsSize = uint32_t(stored.size());
    header.settingsKey = 0x5A17C0DE;
    pkg::ApplyMask(reinterpret_cast<uint8_t*>(&stored[0]), stored.size(), header.settingsKey);
    String inflated;
    EXPECT_EQ(pkg::DecodeSettingsBlock(reinterpret_cast<const uint8_t*>(stored.data()), header, inflated),
              pkg::kCorruptSettingsInflate);
    EXPECT_LE(size_t(inflated.Capacity()), pkg::kMaxInflatedSettings + pkg::kInflatePiece * 2 + 2);
}

}  // namespace

/*
 * Checks the package's low-level pieces against fixed values and against each other: checksum,
 * mask, Blowfish and the settings field table. Hex text becomes bytes through Hex, and
 * PackageKeyFromClassic reorders key bytes so that classic cipher vectors apply to the package's
 * key reading. The cipher tests then go from single blocks to whole buffers with a length trailer.
 * The last test walks the field table that the package fixture also writes from. Each test builds
 * its own data and depends on no other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/format.h"
#include "package/mask.h"
#include "package/settings_fields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes two digits a step and stops when either is the terminator, so a last unpaired digit is
// dropped and an empty text gives no bytes.
Bytes Hex(const char* hex) {
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        // Digits sort below letters in ASCII, and c | 0x20 folds capitals: 'E' becomes 'e', less
        // 'a' plus 10 is 14, so "4E" gives 0x4E. The digits are not validated.
        auto nibble = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
        out.push_back(uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

// Classic Blowfish reads key bytes big-endian; the package reads 32-bit words
// little-endian. Reversing each 4-byte group turns one into the other.
Bytes PackageKeyFromClassic(const Bytes& classic) {
    Bytes key = classic;
    // Only whole groups of four are reversed, 01 23 45 67 to 67 45 23 01; one to three bytes at
    // the end would keep their order.
    for (size_t i = 0; i + 4 <= key.size(); i += 4) {
        std::swap(key[i], key[i + 3]);
        std::swap(key[i + 1], key[i + 2]);
    }
    return key;
}

TEST(PackageChecksum, SumOfWordsSignedTailAndLength) {
    // No bytes and length 0 leave just the starting constant, which the sums below are built on.
    EXPECT_EQ(pkg::PackageChecksum(nullptr, 0), 2044902557u);
    const uint8_t one[] = {0x80};  // signed: subtracts 128
    EXPECT_EQ(pkg::PackageChecksum(one, 1), 2044902557u - 128u + 1u);
    // Two little-endian words, 1 and 0xFFFFFFFF, then two signed tail bytes, +127 and -1, then the
    // length 10. The cast wraps the sum modulo 2^32, as the checksum does.
    const uint8_t data[] = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
    EXPECT_EQ(pkg::PackageChecksum(data, sizeof data), uint32_t(2044902557u + 1u + 0xFFFFFFFFu + 127u - 1u + 10u));
}

// 37 bytes are nine words and one tail byte. The three pieces may be empty or end inside a word,
// as with a = 1 and b = 4, so the accumulator must carry partial words between calls and treat
// bytes as a tail only in Finish.
TEST(PackageChecksum, AccumulatorMatchesOneShotForEverySplit) {
    Bytes data(37);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 73 + 5);
    uint32_t whole = pkg::PackageChecksum(data.data(), data.size());
    for (size_t a = 0; a <= data.size(); ++a) {
        for (size_t b = a; b <= data.size(); b += 3) {
            pkg::ChecksumAccumulator sum;
            sum.Add(data.data(), a);
            sum.Add(data.data() + a, b - a);
            sum.Add(data.data() + b, data.size() - b);
            ASSERT_EQ(sum.Finish(), whole) << a << " " << b;
        }
    }
}

TEST(PackageMask, WordsAndTrailingBytesUseTheKeyBytesInOrder) {
    // Masking zeros leaves the key stream itself: 0x44332211 is used low byte first and starts
    // again after four bytes. The second call with the same key brings the zeros back.
    uint8_t data[7] = {0, 0, 0, 0, 0, 0, 0};
    pkg::ApplyMask(data, sizeof data, 0x44332211);
    const uint8_t expected[7] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33};
    EXPECT_EQ(0, std::memcmp(data, expected, sizeof data));
    pkg::ApplyMask(data, sizeof data, 0x44332211);
    for (uint8_t b : data) EXPECT_EQ(b, 0);
}

struct BlowfishVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published known-answer vectors of classic Blowfish (8-byte keys, ECB).
const BlowfishVector kClassicVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

TEST(Blowfish, ClassicKnownAnswersWithLittleEndianKeyWords) {
    for (const auto& v : kClassicVectors) {
        Bytes key = PackageKeyFromClassic(Hex(v.key));
        pkg::Blowfish cipher(key.data(), key.size());
        Bytes block = Hex(v.plain);
        cipher.EncryptBuffer(block.data(), block.size());
        EXPECT_EQ(block, Hex(v.cipher)) << v.key;
        // Decrypts the ciphertext just checked in place, so both directions share one key
        // schedule.
        cipher.DecryptBuffer(block.data(), block.size());
        EXPECT_EQ(block, Hex(v.plain)) << v.key;
    }
}

TEST(Blowfish, KeyIsReadAsLittleEndianWords) {
    // Bytes 01 23 45 67 89 AB CD EF as the package key are the classic key
    // 67452301 EFCDAB89.
    Bytes packageKey = Hex("0123456789ABCDEF");
    Bytes classicKey = Hex("67452301EFCDAB89");
    pkg::Blowfish a(packageKey.data(), packageKey.size());
    // The temporary key vector is gone once the constructor's statement ends, so the cipher must
    // have taken all it needs from the key by then.
    pkg::Blowfish b(PackageKeyFromClassic(classicKey).data(), 8);
    uint32_t l1 = 0x01020304, r1 = 0x05060708, l2 = l1, r2 = r1;
    a.EncryptBlock(l1, r1);
    b.EncryptBlock(l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(Blowfish, ShortKeysArePaddedWithZerosToEightBytesLongerOnesToFour) {
    auto encrypt = [](const Bytes& key) {
        pkg::Blowfish cipher(key.data(), key.size());
        uint32_t l = 0xDEADBEEF, r = 0x01234567;
        cipher.EncryptBlock(l, r);
        return (uint64_t(l) << 32) | r;
    };
    EXPECT_EQ(encrypt(Hex("AABBCC")), encrypt(Hex("AABBCC0000000000")));
    EXPECT_EQ(encrypt(Bytes{}), encrypt(Hex("0000000000000000")));
    // Ten bytes become twelve (three words), not sixteen.
    EXPECT_EQ(encrypt(Hex("00112233445566778899")), encrypt(Hex("001122334455667788990000")));
    EXPECT_NE(encrypt(Hex("00112233445566778899")), encrypt(Hex("00112233445566778899000000000000")));
}

TEST(Blowfish, LengthTrailerRoundTripsAndBoundsAreEnforced) {
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pkg::Blowfish cipher(key, sizeof key);
    // Lengths 0 to 20 pass through each remainder modulo 8. The stored form needs four bytes for
    // the trailer and whole blocks, so 5 bytes need at least 9 and take 16 or more.
    for (size_t n = 0; n <= 20; ++n) {
        Bytes plain(n);
        for (size_t i = 0; i < n; ++i) plain[i] = uint8_t(i * 31 + 1);
        Bytes buffer(pkg::EncipheredSize(n));
        ASSERT_EQ(buffer.size() % 8, 0u);
        ASSERT_GE(buffer.size(), n + 4);
        pkg::EncipherBuffer(cipher, plain.data(), n, buffer.data());
        long long got = pkg::DecipherBuffer(cipher, buffer.data(), buffer.size());
        ASSERT_EQ(got, (long long)n);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
    }

    // A trailer n outside [total - 12, total - 4] empties the result.
    auto withTrailer = [&](size_t total, uint32_t n) {
        // Builds a block whose last four bytes claim n, then enciphers it, so that only the length
        // check can refuse it.
        Bytes buffer(total, 0);
        pkg::StoreU32(buffer.data() + total - 4, n);
        cipher.EncryptBuffer(buffer.data(), total);
        return pkg::DecipherBuffer(cipher, buffer.data(), total);
    };
    // With 16 bytes the bounds are 4 and 12, and both ends are accepted; with 8 bytes the lower
    // bound falls below zero, so 0 passes and the upper bound is 4.
    EXPECT_EQ(withTrailer(16, 4), 4);
    EXPECT_EQ(withTrailer(16, 12), 12);
    EXPECT_EQ(withTrailer(16, 3), -1);
    EXPECT_EQ(withTrailer(16, 13), -1);
    EXPECT_EQ(withTrailer(8, 0), 0);
    EXPECT_EQ(withTrailer(8, 5), -1);

    // Twelve bytes are not whole blocks and four are less than one block.
    Bytes odd(12, 0), tiny(4, 0);
    EXPECT_EQ(pkg::DecipherBuffer(cipher, odd.data(), odd.size()), -1);
    EXPECT_EQ(pkg::DecipherBuffer(cipher, tiny.data(), tiny.size()), -1);
}

TEST(SettingsFields, EveryFieldNumberAppearsInOrderWithUniqueNames) {
    int expected = 1;
    for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
        const auto& row = pkg::kSettingsFields[i];
        // Rows that share a field number stand next to each other, and the next number must be
        // exactly one higher: 1, 1, 2 passes, 1, 3 does not.
        if (row.number != expected) {
            ASSERT_EQ(row.number, expected + 1) << row.name;
            expected = row.number;
        }
        // Comparing addresses proves the name unique: with a repeated name, the lookup would
        // return the same row for both and one of them would fail.
        EXPECT_EQ(pkg::FindSettingsField(row.name), &row) << row.name;
        if (row.gate == pkg::FieldGate::LeadNonZero) {
            // Such a row depends on the first row of its number, so it can't be the first one
            // itself.
            EXPECT_EQ(pkg::kSettingsFields[i - 1].number, row.number);
        }
    }
    EXPECT_EQ(expected, pkg::kSettingsFieldCount);
}

}  // namespace

/*
 * Compares two version texts by walking their numbers in step and looking at letters only when the
 * numbers are all equal. VersionNumbers yields one number per call and keeps its place in the
 * text. SuffixLetter scans the whole text again on its own. A null text behaves like an empty one.
 */
#include "package/version.h"

#include <cstdint>

namespace pkg {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Walks the numbers of a version text one at a time.
class VersionNumbers {
public:
    explicit VersionNumbers(const char* text) : p_(text ? text : "") {}

    bool Next(uint64_t& number) {
        for (; *p_; ++p_) {
            if (IsDigit(*p_)) {
                number = 0;
                for (; IsDigit(*p_); ++p_) {
                    // Saturate: absurdly long runs of digits compare as the largest number.
                    number = number > (UINT64_MAX - 9) / 10 ? UINT64_MAX : number * 10 + uint64_t(*p_ - '0');
                }
                sawNumber_ = true;
                return true;
            }
            // A dot does not set sawNumber_, so each leading dot gives its own 0: "..5" reads as
            // 0, 0, 5. In "1.5" the dot is merely skipped.
            if (*p_ == '.' && !sawNumber_) {
                ++p_;
                number = 0;
                return true;
            }
        }
        return false;
    }

private:
    const char* p_;
    bool sawNumber_ = false;
};

unsigned char SuffixLetter(const char* text) {
    unsigned char letter = 0;
    for (; text && *text; ++text)
        if (IsLetter(*text)) letter = (unsigned char)*text;
    return letter;
}

}  // namespace

int CompareVersions(const char* a, const char* b) {
    VersionNumbers left(a), right(b);
    for (;;) {
        uint64_t x = 0, y = 0;
        // Both sides advance before either result is tested, which keeps the two walks at the same
        // place. "31.0.6" against "31.0.10" is decided by 6 < 10, and "1.0" is smaller than
        // "1.0.0" because its list ends first.
        bool hasX = left.Next(x), hasY = right.Next(y);
        if (!hasX && !hasY) break;
        if (!hasX) return -1;
        if (!hasY) return 1;
        if (x != y) return x < y ? -1 : 1;
    }
    // Codes are compared with letter case, so "1.0B" (66) comes before "1.0a" (97), and "1.0" (0)
    // before both.
    return int(SuffixLetter(a)) - int(SuffixLetter(b));
}

}  // namespace pkg

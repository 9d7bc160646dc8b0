// Fuzzes String's text operations (finds and patterns, ReplaceAll, Split,
// removal, line endings, conversions) on arbitrary bytes and checks the
// invariants that hold whatever the input: terminated content, results in
// range, 1252 round trips.

#include "base/fr_core.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Ends the run with abort(), so a broken invariant reaches the fuzzer as a crash together with the
// input that caused it.
void Check(bool ok) {
    if (!ok) abort();
}

// Two zero bytes must follow the content, enough to end it whether it is read as 8-bit or as
// 16-bit text. A string of length 5 needs a capacity of at least 7 and zeros at offsets 5 and 6. A
// string without a block has nothing to inspect.
void CheckTerminated(const String& s) {
    if (s.HasBlock()) {
        Check(s.Capacity() >= s.Len() + 2);
        Check(s.Data()[s.Len()] == 0 && s.Data()[s.Len() + 1] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 4096) return 0;
    int options = (int)(data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24));
    // With data[4] = 35 and data[5] = 10, the pattern takes 35 % 16 = 3 bytes and the replacement
    // 10 % 8 = 2; of 20 bytes left after the header, the text gets the other 15.
    size_t patternLen = data[4] % 16;
    size_t replacementLen = data[5] % 8;
    data += 6, size -= 6;
    if (patternLen + replacementLen > size) return 0;
    String pattern((const char*)data, (int)patternLen);
    String replacement((const char*)data + patternLen, (int)replacementLen);
    String text((const char*)data + patternLen + replacementLen,
                (int)(size - patternLen - replacementLen));
    // The pattern may hold zero bytes, so p can be shorter than patternLen and even empty.
    const char* p = pattern.CStr(); // up to its first zero byte

    const int starts[] = {0, text.Len() / 2, String::kToEnd};
    for (int start : starts) {
        int at = text.Find(p, start, options & ~kFindReturnEnd);
        Check(at >= -1 && at <= text.Len());
    }
    WildcardA_Occurrence found;
    int at = text.FindPattern(p, 0, options & ~(kFindBackward | kFindReturnEnd), &found);
    if (at >= 0) {
        Check(found.portions.Count() > 0 && found.Start() == at);
        for (const WildcardA_Portion& portion : found.portions) {
            Check(portion.pos >= at && portion.pos + portion.text.Len() <= text.Len());
        }
    }

    String replaced(text);
    int made = replaced.ReplaceAll(p, replacement.CStr(), options, 0, 64);
    Check(made >= 0 && made <= 64);
    CheckTerminated(replaced);

    Vector<String> pieces;
    int count = text.Split(pieces, p, options);
    Check(count == pieces.Count());
    for (const String& piece : pieces) {
        Check(piece.Len() <= text.Len());
        CheckTerminated(piece);
    }

    String removed(text);
    int n = removed.RemoveChars(p, options);
    Check(n >= 0 && removed.Len() == text.Len() - n);

    String lines(text);
    lines.NormalizeLineEndings();
    // A second pass must change nothing: text that is already normalized stays as it is.
    Check(lines.NormalizeLineEndings() == 0);

    String wide, back;
    Check(text.ToWide(wide, 1252));
    Check(wide.ToNarrow(back, 1252));
    Check(back == text);
    String utf16, utf8;
    // Arbitrary bytes need not be valid UTF-8, so this conversion may fail; only a successful one
    // must convert back.
    if (text.ToWide(utf16, 65001)) {
        Check(utf16.ToNarrow(utf8, 65001));
        CheckTerminated(utf8);
    }
    return 0;
}

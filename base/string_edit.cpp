// String: prefixes, suffixes, cutting, trimming, removal, line breaks, case,
// character replacement and the binary helpers.

#include "base/memory.h"
#include "base/string_ops.h"

namespace {

// Edits strings in place: affixes, edge characters, cutting, splitting, trimming, line breaks,
// case and byte-level changes. Most of the work sits in templates over the unit type, and the
// public narrow and W methods choose the instance, so positions and counts are bytes in one family
// and 16-bit units in the other. Small cuts and insertions go through Splice, same-length changes
// overwrite the units, and growing replacements are built in a second string that is then taken
// over. The pointer here is shared by all strings and replaces the built-in mapping in WideUpper.
String::WideUpperFn gWideUpper = nullptr;

// AsciiCase folds single chars and is used by the narrow methods; InvariantCase hands the whole
// range to the system and is used by the wide ones. The casts in RangeEquals depend on that
// pairing: InvariantCase on narrow text would read bytes as 16-bit units, and AsciiCase on wide
// text would drop the high byte.
enum class Match { Exact, AsciiCase, InvariantCase };

template <typename C> bool RangeEquals(const C* a, const C* b, int n, Match how) {
    if (how == Match::InvariantCase) {
        return platform::CompareInvariantIgnoreCase((const wchar16*)a, n, (const wchar16*)b, n) ==
               0;
    }
    for (int i = 0; i < n; i++) {
        if (how == Match::Exact ? a[i] != b[i]
                                : StringOps<char>::Fold((char)a[i]) != StringOps<char>::Fold((char)b[i])) {
            return false;
        }
    }
    return true;
}

// An empty affix matches any string, the empty one included. Rejecting an affix longer than the
// text comes first, so the suffix offset cannot be negative: ".txt" in "file.txt" is compared from
// 8 - 4 = 4.
template <typename C> bool HasAffix(const String& s, const C* affix, bool suffix, Match how) {
    int n = StringOps<C>::TextCount(affix, String::kToEnd);
    int count = StringOps<C>::Count(s);
    if (n > count) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    return RangeEquals(StringOps<C>::Units(s) + (suffix ? count - n : 0), affix, n, how);
}

// True means that the affix matched, not that the text changed: an empty affix returns true and
// removes nothing.
template <typename C> bool RemoveAffix(String& s, const C* affix, bool suffix, Match how) {
    if (!HasAffix(s, affix, suffix, how)) {
        return false;
    }
    int n = StringOps<C>::TextCount(affix, String::kToEnd);
    if (n > 0) {
        StringOps<C>::Splice(s, suffix ? StringOps<C>::Count(s) - n : 0, n, nullptr, 0);
    }
    return true;
}

// Returns how many units really went, which is less than n when the string is shorter: removing 5
// from "abc" empties it and returns 3.
template <typename C> int RemoveEnds(String& s, int n, bool last) {
    int count = StringOps<C>::Count(s);
    if (n <= 0 || count == 0) {
        return 0;
    }
    if (n > count) n = count;
    StringOps<C>::Splice(s, last ? count - n : 0, n, nullptr, 0);
    return n;
}

// Takes away one occurrence at most, so "//a" becomes "/a".
template <typename C> bool RemoveEdgeChar(String& s, C c, bool last) {
    int count = StringOps<C>::Count(s);
    if (count == 0 || StringOps<C>::Units(s)[last ? count - 1 : 0] != c) {
        return false;
    }
    return StringOps<C>::Splice(s, last ? count - 1 : 0, 1, nullptr, 0);
}

template <typename C> bool RemoveEnclosingImpl(String& s, C first, C last) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    // At least two units are required, so that a lone quote is not taken for both the opening and
    // the closing one.
    if (count < 2 || u[0] != first || u[count - 1] != last) {
        return false;
    }
    // The end goes first because count - 1 is valid only until the front is cut.
    StringOps<C>::Splice(s, count - 1, 1, nullptr, 0);
    StringOps<C>::Splice(s, 0, 1, nullptr, 0);
    return true;
}

// False means that the character was already there. An empty string has no edge to test and
// receives the character.
template <typename C> bool EnsureEdgeChar(String& s, C c, bool last) {
    int count = StringOps<C>::Count(s);
    if (count > 0 && StringOps<C>::Units(s)[last ? count - 1 : 0] == c) {
        return false;
    }
    return StringOps<C>::Splice(s, last ? count : 0, 0, &c, 1);
}

template <typename C> int FindUnit(const String& s, C c, bool last) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    if (last) {
        for (int i = count - 1; i >= 0; i--) if (u[i] == c) return i;
    } else {
        for (int i = 0; i < count; i++) if (u[i] == c) return i;
    }
    return -1;
}

// The separator is dropped on either side. In "a.b.c" the last dot is at 3: keeping what follows
// cuts units 0 to 3 and leaves "c", keeping what precedes leaves "a.b". Without a match the string
// stays as it was.
template <typename C> bool KeepAround(String& s, C c, bool last, bool after) {
    int i = FindUnit(s, c, last);
    if (i < 0) {
        return false;
    }
    if (after) {
        StringOps<C>::Splice(s, 0, i + 1, nullptr, 0);
    } else {
        StringOps<C>::Splice(s, i, String::kToEnd, nullptr, 0);
    }
    return true;
}

// before = [0, at), after = [at + sepCount, end); either may alias s.
template <typename C>
void SplitParts(const String& s, int at, int sepCount, String* before, String* after) {
    // Both halves are copied out before a target is written; otherwise storing the first half into
    // s would destroy the source of the second. A null target means that this half is not wanted.
    String b, a;
    s.SubstrTo(b, 0, at * StringOps<C>::kUnit);
    s.SubstrTo(a, (at + sepCount) * StringOps<C>::kUnit);
    if (before) before->TakeOver(b);
    if (after) after->TakeOver(a);
}

// Both ends are found before anything is cut. For "  ab " the count is 5, end is 4 and begin is 2,
// so removed is 5 - 4 + 2 = 3. The left scan stops at end, which keeps an all-blank string from
// being counted twice.
template <typename C> int TrimImpl(String& s, const C* set, bool left, bool right) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    int end = count, begin = 0;
    if (right) while (end > 0 && StringOps<C>::InTrimSet(u[end - 1], set)) end--;
    if (left) while (begin < end && StringOps<C>::InTrimSet(u[begin], set)) begin++;
    int removed = count - end + begin;
    // The tail is cut before the head, since end refers to positions in the uncut text.
    if (end < count) StringOps<C>::Splice(s, end, count - end, nullptr, 0);
    if (begin > 0) StringOps<C>::Splice(s, 0, begin, nullptr, 0);
    return removed;
}

// Works in two steps: decide for each unit whether it stays, in the direction asked for, then
// close the gaps from left to right. Removing digits from the right with kRemoveStopAtKept turns
// "a1b22" into "a1b" and returns 2; with kRemoveStopAfterFirst the result is "a1b2".
template <typename C> int RemoveCharsImpl(String& s, const C* set, int options) {
    int count = StringOps<C>::Count(s);
    if (count == 0) {
        return 0;
    }
    C* u = StringOps<C>::Units(s);
    bool fromRight = options & kRemoveFromRight;
    bool ignoreCase = options & kRemoveIgnoreCase;
    bool notInSet = options & kRemoveNotInSet;
    // Quoted stretches are found scanning forwards; mark them first so that the
    // right-to-left order sees the same stretches.
    String quoted;
    if (options & kRemoveSkipQuoted) {
        quoted.SetLen(count);
        bool in = false;
        for (int i = 0; i < count; i++) {
            bool isQuote = u[i] == '"';
            // The quote characters themselves are marked too, and a quote without a partner
            // protects everything up to the end.
            quoted.SetAt(i, (char)(in || isQuote));
            if (isQuote) in = !in;
        }
    }
    String keep; // one byte per unit: 1 = keep
    keep.SetLen(count);
    int removed = 0;
    bool stopped = false;
    for (int k = 0; k < count; k++) {
        int i = fromRight ? count - 1 - k : k;
        bool remove = false;
        // Quoted units are passed over without a decision, so they do not trigger
        // kRemoveStopAtKept. Once stopped is set, the remaining units are still visited because
        // their keep marks must be written.
        if (!stopped && !(quoted.HasBlock() && quoted.At(i))) {
            // The comparison inverts the set when notInSet is given: a unit found in the set is
            // then kept, and one outside it is removed.
            remove = StringOps<C>::InSet(u[i], set, ignoreCase) != notInSet;
            if (!remove && (options & kRemoveStopAtKept)) stopped = true;
        }
        keep.SetAt(i, (char)!remove);
        if (remove) {
            removed++;
            if (options & kRemoveStopAfterFirst) stopped = true;
        }
    }
    if (removed) {
        int out = 0;
        for (int i = 0; i < count; i++) {
            // The write index cannot overtake the read index, so the text can be compacted within
            // its own block.
            if (keep.At(i)) u[out++] = u[i];
        }
        s.SetLen(out * StringOps<C>::kUnit);
    }
    return removed;
}

template <typename C> bool EnsureLineBreakImpl(String& s, bool evenIfEmpty) {
    int count = StringOps<C>::Count(s);
    // A lone CR or LF at the end is accepted as a line break and not completed to CR LF. An empty
    // string gets a break only on request.
    if (count == 0 ? !evenIfEmpty : (StringOps<C>::Units(s)[count - 1] == '\r' ||
                                     StringOps<C>::Units(s)[count - 1] == '\n')) {
        return false;
    }
    const C crlf[2] = {'\r', '\n'};
    return StringOps<C>::Splice(s, count, 0, crlf, 2);
}

// The result is in units, not lines: text ending in two CR LF pairs gives 4.
template <typename C> int CountTrailingBreaks(const String& s) {
    int count = StringOps<C>::Count(s), n = 0;
    const C* u = StringOps<C>::Units(s);
    while (n < count && (u[count - 1 - n] == '\r' || u[count - 1 - n] == '\n')) n++;
    return n;
}

// The first pass counts, the second writes. CR LF is left alone, LF CR is reordered at equal
// length, and a lone CR or LF needs one extra unit: "a\nb\r" has 4 units, 2 changes and 2 extra,
// so the result has 6. Text that is already normal returns 0 without a copy.
template <typename C> int NormalizeImpl(String& s) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    int changes = 0, extra = 0;
    for (int i = 0; i < count; i++) {
        if (u[i] == '\r' && i + 1 < count && u[i + 1] == '\n') {
            i++;
        } else if (u[i] == '\n' && i + 1 < count && u[i + 1] == '\r') {
            changes++, i++;
        } else if (u[i] == '\r' || u[i] == '\n') {
            changes++, extra++;
        }
    }
    if (changes == 0) {
        return 0;
    }
    String out;
    out.SetLen((count + extra) * StringOps<C>::kUnit);
    C* o = StringOps<C>::Units(out);
    int k = 0;
    for (int i = 0; i < count; i++) {
        // Pairs must be recognised exactly as in the first pass, or the units written would not
        // match the length reserved.
        bool pair = i + 1 < count && ((u[i] == '\r' && u[i + 1] == '\n') ||
                                      (u[i] == '\n' && u[i + 1] == '\r'));
        if (u[i] == '\r' || u[i] == '\n') {
            o[k++] = '\r';
            o[k++] = '\n';
            i += pair;
        } else {
            o[k++] = u[i];
        }
    }
    s.TakeOver(out);
    return changes;
}

// Returns the index behind the break, where the next line starts: 4 for "ab\r\ncd" searched from
// 0. Quote tracking starts as unquoted at pos, so a search should not begin inside a quoted
// stretch when skipQuoted is set.
template <typename C> int FindEndOfLineImpl(const String& s, int pos, bool skipQuoted,
                                            bool lengthIfNone) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    if (pos < 0) pos = 0;
    bool quoted = false;
    for (int i = pos; i < count; i++) {
        if (skipQuoted && u[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && (u[i] == '\r' || u[i] == '\n')) {
            // Two different break characters form one break; two equal ones, such as LF LF, are
            // separate breaks with an empty line between them.
            bool pair = i + 1 < count && u[i + 1] != u[i] && (u[i + 1] == '\r' || u[i + 1] == '\n');
            return i + 1 + pair;
        }
    }
    return lengthIfNone ? count : -1;
}

// The result counts matches, including units that already equal the new character.
template <typename C> int ReplaceCharImpl(String& s, C from, C to, bool ignoreCase) {
    int count = StringOps<C>::Count(s), n = 0;
    C* u = StringOps<C>::Units(s);
    for (int i = 0; i < count; i++) {
        if (u[i] == from || (ignoreCase && StringOps<C>::Fold(u[i]) == StringOps<C>::Fold(from))) {
            u[i] = to;
            n++;
        }
    }
    return n;
}

template <typename C> int ReplaceCharByTextImpl(String& s, C c, const C* text) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    int hits = 0;
    for (int i = 0; i < count; i++) hits += u[i] == c;
    if (hits == 0) {
        return 0;
    }
    // The text is read until the new string is finished and s is untouched until then, so it may
    // point into s itself. An empty text deletes the character.
    int textCount = StringOps<C>::TextCount(text, String::kToEnd);
    String out;
    // Calculated in 64 bits and checked before the cast to int, because many hits with a long text
    // can exceed the int range. Replacing the commas of "a,b,c" by "::" gives 5 + 2 * (2 - 1) = 7
    // units.
    int64_t total = (int64_t)count + (int64_t)hits * (textCount - 1);
    if (total * StringOps<C>::kUnit > String::kToEnd - 2) {
        mem::OutOfMemory((size_t)(total * StringOps<C>::kUnit));
    }
    out.SetLen((int)total * StringOps<C>::kUnit);
    C* o = StringOps<C>::Units(out);
    int k = 0;
    for (int i = 0; i < count; i++) {
        if (u[i] == c) {
            for (int j = 0; j < textCount; j++) o[k++] = text[j];
        } else {
            o[k++] = u[i];
        }
    }
    s.TakeOver(out);
    return hits;
}

} // namespace

// An installed mapping has the final word. The fallback covers ASCII and Latin-1, where upper case
// lies 32 below: 0xE9 becomes 0xC9. The division sign 0xF7 lies in that range but is no letter,
// and 0xFF has its upper case outside Latin-1, at 0x178.
wchar16 String::WideUpper(wchar16 c) {
    if (gWideUpper) {
        return gWideUpper(c);
    }
    uint32_t u = (uint16_t)c;
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
        return (wchar16)(u - 32);
    }
    return u == 0xFF ? (wchar16)0x178 : c;
}

// Passing null brings back the built-in mapping. The change applies to all strings from then on.
void String::SetWideUpperMapping(WideUpperFn fn) {
    gWideUpper = fn;
}

bool String::StartsWith(const char* p) const { return HasAffix(*this, p, false, Match::Exact); }
bool String::StartsWithI(const char* p) const { return HasAffix(*this, p, false, Match::AsciiCase); }
bool String::StartsWithW(const wchar16* p) const { return HasAffix(*this, p, false, Match::Exact); }
bool String::StartsWithIW(const wchar16* p) const { return HasAffix(*this, p, false, Match::InvariantCase); }
bool String::EndsWith(const char* p) const { return HasAffix(*this, p, true, Match::Exact); }
bool String::EndsWithI(const char* p) const { return HasAffix(*this, p, true, Match::AsciiCase); }
bool String::EndsWithW(const wchar16* p) const { return HasAffix(*this, p, true, Match::Exact); }
bool String::EndsWithIW(const wchar16* p) const { return HasAffix(*this, p, true, Match::InvariantCase); }
bool String::RemovePrefix(const char* p) { return RemoveAffix(*this, p, false, Match::Exact); }
bool String::RemovePrefixI(const char* p) { return RemoveAffix(*this, p, false, Match::AsciiCase); }
bool String::RemovePrefixW(const wchar16* p) { return RemoveAffix(*this, p, false, Match::Exact); }
bool String::RemovePrefixIW(const wchar16* p) { return RemoveAffix(*this, p, false, Match::InvariantCase); }
bool String::RemoveSuffix(const char* p) { return RemoveAffix(*this, p, true, Match::Exact); }
bool String::RemoveSuffixI(const char* p) { return RemoveAffix(*this, p, true, Match::AsciiCase); }
bool String::RemoveSuffixW(const wchar16* p) { return RemoveAffix(*this, p, true, Match::Exact); }
bool String::RemoveSuffixIW(const wchar16* p) { return RemoveAffix(*this, p, true, Match::InvariantCase); }

int String::RemoveFirst(int n) { return RemoveEnds<char>(*this, n, false); }
int String::RemoveFirstW(int n) { return RemoveEnds<wchar16>(*this, n, false); }
int String::RemoveLast(int n) { return RemoveEnds<char>(*this, n, true); }
int String::RemoveLastW(int n) { return RemoveEnds<wchar16>(*this, n, true); }
bool String::RemoveLeadingChar(char c) { return RemoveEdgeChar(*this, c, false); }
bool String::RemoveLeadingCharW(wchar16 c) { return RemoveEdgeChar(*this, c, false); }
bool String::RemoveTrailingChar(char c) { return RemoveEdgeChar(*this, c, true); }
bool String::RemoveTrailingCharW(wchar16 c) { return RemoveEdgeChar(*this, c, true); }
bool String::RemoveEnclosing(char first, char last) { return RemoveEnclosingImpl(*this, first, last); }
bool String::RemoveEnclosingW(wchar16 first, wchar16 last) { return RemoveEnclosingImpl(*this, first, last); }
bool String::EnsureLeadingChar(char c) { return EnsureEdgeChar(*this, c, false); }
bool String::EnsureLeadingCharW(wchar16 c) { return EnsureEdgeChar(*this, c, false); }
bool String::EnsureTrailingChar(char c) { return EnsureEdgeChar(*this, c, true); }
bool String::EnsureTrailingCharW(wchar16 c) { return EnsureEdgeChar(*this, c, true); }

bool String::KeepBeforeFirst(char c) { return KeepAround(*this, c, false, false); }
bool String::KeepBeforeLast(char c) { return KeepAround(*this, c, true, false); }
bool String::KeepAfterFirst(char c) { return KeepAround(*this, c, false, true); }
bool String::KeepAfterLast(char c) { return KeepAround(*this, c, true, true); }
bool String::KeepBeforeFirstW(wchar16 c) { return KeepAround(*this, c, false, false); }
bool String::KeepBeforeLastW(wchar16 c) { return KeepAround(*this, c, true, false); }
bool String::KeepAfterFirstW(wchar16 c) { return KeepAround(*this, c, false, true); }
bool String::KeepAfterLastW(wchar16 c) { return KeepAround(*this, c, true, true); }

// A position equal to the length is allowed and gives an empty second half. On false neither
// target is touched.
bool String::SplitAtPos(int pos, String* before, String* after) const {
    if (pos < 0 || pos > len_) return false;
    SplitParts<char>(*this, pos, 0, before, after);
    return true;
}

bool String::SplitAtPosW(int index, String* before, String* after) const {
    if (index < 0 || index > WLen()) return false;
    SplitParts<wchar16>(*this, index, 0, before, after);
    return true;
}

bool String::SplitAtLast(char c, String* before, String* after) const {
    int i = FindUnit(*this, c, true);
    if (i < 0) return false;
    SplitParts<char>(*this, i, 1, before, after);
    return true;
}

bool String::SplitAtLastW(wchar16 c, String* before, String* after) const {
    int i = FindUnit(*this, c, true);
    if (i < 0) return false;
    SplitParts<wchar16>(*this, i, 1, before, after);
    return true;
}

bool String::SplitAtFirst(const char* separator, String* before, String* after) const {
    int i = Find(separator);
    if (i < 0) return false;
    SplitParts<char>(*this, i, StringOps<char>::TextCount(separator, kToEnd), before, after);
    return true;
}

bool String::SplitAtFirstW(const wchar16* separator, String* before, String* after) const {
    int i = FindW(separator);
    if (i < 0) return false;
    // The scope operator is needed because the member WLen, which measures this string, hides the
    // global function that measures the separator.
    SplitParts<wchar16>(*this, i, ::WLen(separator), before, after);
    return true;
}

// A negative start becomes 0 without shortening len, so (-2, 5) yields the first five bytes. An
// empty range frees target.
void String::SubstrTo(String& target, int start, int len) const {
    if (start < 0) start = 0;
    if (start >= len_ || len <= 0) {
        target.Free();
        return;
    }
    // Comparing with what is left, instead of adding start and len, avoids overflow when len is
    // kToEnd.
    if (len > len_ - start) len = len_ - start;
    target.AssignRange(data_ + start, len);
}

void String::SubstrToW(String& target, int start, int count) const {
    if (start < 0) start = 0;
    // Values whose byte count would not fit become kToEnd instead of being doubled.
    SubstrTo(target, start > kToEnd / 2 ? kToEnd : start * 2,
             count > kToEnd / 2 ? kToEnd : count * 2);
}

String String::Substr(int start, int len) const {
    String s;
    SubstrTo(s, start, len);
    return s;
}

String String::SubstrW(int start, int count) const {
    String s;
    SubstrToW(s, start, count);
    return s;
}

// Source and target are the same string here, so AssignRange receives a range from within its own
// target.
void String::KeepRange(int start, int len) { SubstrTo(*this, start, len); }
void String::KeepRangeW(int start, int count) { SubstrToW(*this, start, count); }

int String::Trim(const char* set) { return TrimImpl(*this, set, true, true); }
int String::TrimLeft(const char* set) { return TrimImpl(*this, set, true, false); }
int String::TrimRight(const char* set) { return TrimImpl(*this, set, false, true); }
int String::TrimW(const wchar16* set) { return TrimImpl(*this, set, true, true); }
int String::TrimLeftW(const wchar16* set) { return TrimImpl(*this, set, true, false); }
int String::TrimRightW(const wchar16* set) { return TrimImpl(*this, set, false, true); }
int String::RemoveChars(const char* set, int options) { return RemoveCharsImpl(*this, set, options); }
int String::RemoveCharsW(const wchar16* set, int options) { return RemoveCharsImpl(*this, set, options); }

bool String::EnsureLineBreak(bool evenIfEmpty) { return EnsureLineBreakImpl<char>(*this, evenIfEmpty); }
bool String::EnsureLineBreakW(bool evenIfEmpty) { return EnsureLineBreakImpl<wchar16>(*this, evenIfEmpty); }
int String::CountTrailingLineBreaks() const { return CountTrailingBreaks<char>(*this); }
int String::CountTrailingLineBreaksW() const { return CountTrailingBreaks<wchar16>(*this); }
int String::NormalizeLineEndings() { return NormalizeImpl<char>(*this); }
int String::NormalizeLineEndingsW() { return NormalizeImpl<wchar16>(*this); }
int String::FindEndOfLine(int pos, bool skipQuoted, bool lengthIfNone) const {
    return FindEndOfLineImpl<char>(*this, pos, skipQuoted, lengthIfNone);
}
int String::FindEndOfLineW(int index, bool skipQuoted, bool lengthIfNone) const {
    return FindEndOfLineImpl<wchar16>(*this, index, skipQuoted, lengthIfNone);
}

// Works byte by byte and leaves bytes of 128 and above alone, so UTF-8 sequences survive. It is
// meant for narrow text: the wide unit 0x0141 contains the byte 0x41 and would be altered.
int String::ToLowerAscii() {
    int n = 0;
    for (int i = 0; i < len_; i++) {
        if (data_[i] >= 'A' && data_[i] <= 'Z') data_[i] += 32, n++;
    }
    return n;
}

int String::ToUpperAscii() {
    int n = 0;
    for (int i = 0; i < len_; i++) {
        if (data_[i] >= 'a' && data_[i] <= 'z') data_[i] -= 32, n++;
    }
    return n;
}

int String::ToUpperW() {
    int n = 0;
    wchar16* u = WData();
    for (int i = 0; i < WLen(); i++) {
        wchar16 up = WideUpper(u[i]);
        // Just the units that really change are written and counted.
        if (up != u[i]) u[i] = up, n++;
    }
    return n;
}

int String::ReplaceChar(char from, char to, bool ignoreCase) { return ReplaceCharImpl(*this, from, to, ignoreCase); }
int String::ReplaceCharW(wchar16 from, wchar16 to, bool ignoreCase) { return ReplaceCharImpl(*this, from, to, ignoreCase); }
int String::ReplaceCharByText(char c, const char* text) { return ReplaceCharByTextImpl(*this, c, text); }
int String::ReplaceCharByTextW(wchar16 c, const wchar16* text) { return ReplaceCharByTextImpl(*this, c, text); }

// With an odd length the last byte has no partner and stays where it is.
void String::SwapBytePairs() {
    for (int i = 0; i + 1 < len_; i += 2) {
        char t = data_[i];
        data_[i] = data_[i + 1];
        data_[i + 1] = t;
    }
}

// Keeps the first byte of each pair, the low one in little-endian order: 41 00 62 00 becomes 41
// 62. High bytes are lost, so the text survives intact only if they are zero. Reading at 2 * i
// stays level with or ahead of writing at i.
void String::NarrowLowBytes() {
    int n = WLen();
    for (int i = 0; i < n; i++) data_[i] = data_[2 * i];
    SetLen(n);
}

bool String::IsAscii() const {
    for (int i = 0; i < len_; i++) {
        // Where char is signed, bytes from 128 up are negative and would pass the comparison
        // without the cast.
        if ((unsigned char)data_[i] >= 128) return false;
    }
    return true;
}

bool String::IsAsciiW() const {
    const wchar16* u = WStr();
    for (int i = 0; i < WLen(); i++) {
        if ((uint16_t)u[i] >= 128) return false;
    }
    return true;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Returns the decoded byte count, -1 for an odd number of digits or -2 for a character that is not
// a hex digit. Characters in removeSet are gone even when decoding then fails.
int String::DecodeHex(const char* removeSet) {
    if (removeSet && *removeSet) RemoveChars(removeSet);
    if (len_ % 2) return -1;
    // Checking everything before the first write keeps the digits readable after a failure, since
    // decoding overwrites them.
    for (int i = 0; i < len_; i++) {
        if (HexValue(data_[i]) < 0) return -2;
    }
    int n = len_ / 2;
    for (int i = 0; i < n; i++) {
        // Two digits shrink to one byte in place: "4A6f" becomes 0x4A and 0x6F.
        data_[i] = (char)(HexValue(data_[2 * i]) * 16 + HexValue(data_[2 * i + 1]));
    }
    SetLen(n);
    return n;
}

namespace {

// Compares two decimal magnitudes given as digits, most significant first.
int CompareMagnitudes(const wchar16* a, int an, const char* b, int bn) {
    while (an > 1 && a[0] == '0') a++, an--;
    while (bn > 1 && b[0] == '0') b++, bn--;
    if (an != bn) return an < bn ? -1 : 1;
    for (int i = 0; i < an; i++)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

} // namespace

// Digit by digit, so that a number of any length (twenty nines, a serial
// number) is exact and keeps its zero-padded width.
void String::IncrementTrailingNumberW(int64_t delta, bool signAllowed) {
    const int count = WLen();
    int begin = count;
    while (begin > 0 && WStr()[begin - 1] >= '0' && WStr()[begin - 1] <= '9') begin--;
    if (begin == count) {
        AppendIntW(delta);
        return;
    }
    const int digits = count - begin;
    const bool negative = signAllowed && begin > 0 && WStr()[begin - 1] == '-';
    const bool deltaNegative = delta < 0;
    char d[24];  // |delta|, most significant digit first
    int dn = 0;
    {
        char rev[24];
        uint64_t mag = deltaNegative ? (uint64_t)0 - (uint64_t)delta : (uint64_t)delta;
        do {
            rev[dn++] = (char)('0' + mag % 10);
            mag /= 10;
        } while (mag);
        for (int i = 0; i < dn; i++) d[i] = rev[dn - 1 - i];
    }
    String number;
    number.AssignW(WStr() + begin, digits);
    const wchar16* a = number.WStr();
    // Same signs add; otherwise the smaller magnitude comes off the larger,
    // whose sign the result takes.
    const bool add = negative == deltaNegative;
    const bool swap = !add && CompareMagnitudes(a, digits, d, dn) < 0;
    const bool resultNegative = swap ? deltaNegative : negative;
    const int width = (digits > dn ? digits : dn) + 1;
    String out;  // least significant digit first
    out.SetLen(width);
    int borrowOrCarry = 0;
    for (int i = 0; i < width; i++) {
        int x = i < digits ? a[digits - 1 - i] - '0' : 0;
        int y = i < dn ? d[dn - 1 - i] - '0' : 0;
        if (swap) {
            int t = x;
            x = y;
            y = t;
        }
        int v = add ? x + y + borrowOrCarry : x - y - borrowOrCarry;
        borrowOrCarry = add ? v / 10 : (v < 0 ? 1 : 0);
        if (v < 0) v += 10;
        out.SetAt(i, (char)('0' + v % 10));
    }
    int n = width;
    while (n > 1 && out.At(n - 1) == '0') n--;
    const bool zero = n == 1 && out.At(0) == '0';
    while (n < digits) out.SetAt(n++, '0');
    SetLenW(negative ? begin - 1 : begin);
    if (resultNegative && !zero) AppendCharW('-');
    while (n) AppendCharW((wchar16)out.At(--n));
}

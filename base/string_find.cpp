// String: comparison, the finds (plain, character set, '*' pattern),
// ReplaceAll and Split.

#include "base/containers.h"
#include "base/string_ops.h"
#include "base/wildcard.h"

#include <ctype.h>

namespace {

// Shares the option word with the public kFind flags and is set only by FindNotOf and FindNotOfW.
// It turns the set test of MatchAt round and lets Run search with an empty set.
constexpr int kFindNotInSet = 0x40000000; // internal: FindNotOf

// Units from 128 to 255 count as word characters only under kFindHighIsWord, and wide units above
// 255 never do.
template <typename C> bool IsWordChar(C c, int options) {
    uint32_t u = StringOps<C>::U(c);
    if (u >= 128) {
        return (options & kFindHighIsWord) && u <= 255;
    }
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

template <typename C> bool IsBreak(C c) { return c == '\r' || c == '\n'; }

// State of one search over text that it borrows and does not own. Run picks the start positions
// and MatchAt decides whether a match begins there. Plain and pattern finds measure what by
// whatCount, while set finds read it up to its NUL, so a set must be terminated.
template <typename C> struct Finder {
    const C* text;
    int count;
    const C* what;
    int whatCount;
    int options;
    Vector<WildcardA_Portion> pieces; // pattern mode

    // The arguments are not interchangeable: b comes from the searched-for text, so a '?' is a
    // wildcard there but an ordinary character in a.
    bool UnitsMatch(C a, C b) const {
        if ((options & kFindQuestionAny) && b == '?') return true;
        if (a == b) return true;
        return (options & kFindIgnoreCase) && StringOps<C>::Fold(a) == StringOps<C>::Fold(b);
    }

    // Checks the bounds before reading, so callers may try positions near the end. A piece of
    // length 0 matches anywhere from 0 to count.
    bool PieceAt(const C* piece, int n, int i) const {
        if (i < 0 || i + n > count) return false;
        for (int k = 0; k < n; k++) {
            if (!UnitsMatch(text[i + k], piece[k])) return false;
        }
        return true;
    }

    // Cuts the pattern at each single '*', while '**' stands for one literal star: "a**b*c" gives
    // the pieces "a*b" and "c". There is always at least one piece, and a leading or trailing '*'
    // leaves an empty one.
    void SplitPattern() {
        WildcardA_Portion* current = &pieces.AddNew();
        for (int i = 0; i < whatCount; i++) {
            if (what[i] == '*' && i + 1 < whatCount && what[i + 1] == '*') {
                current->text.AppendBytes(&what[i], (int)sizeof(C));
                i++;
            } else if (what[i] == '*') {
                current = &pieces.AddNew();
            } else {
                current->text.AppendBytes(&what[i], (int)sizeof(C));
            }
        }
    }

    // The first piece must sit exactly at i, and each later one is taken at its nearest place
    // after the piece before, without going back to try a longer gap. For "a*b" on "xaYbb" with i
    // = 1, "a" lands at 1 and "b" at 3, so end is 4. A trailing '*' adds an empty piece that
    // matches at once, so it does not stretch the match.
    bool PatternAt(int i, int* end) {
        int pos = i;
        for (int j = 0; j < pieces.Count(); j++) {
            WildcardA_Portion& piece = pieces[j];
            const C* p = StringOps<C>::Units(piece.text);
            int n = StringOps<C>::Count(piece.text);
            int q = pos;
            if (j == 0) {
                if (!PieceAt(p, n, q)) return false;
            } else {
                for (;; q++) {
                    // Looks at the unit just added to the gap, so only text covered by a '*' is
                    // barred from holding a line break; the pieces themselves may contain one.
                    if (q > pos && !(options & kFindPatternMultiLine) && IsBreak(text[q - 1])) {
                        return false;
                    }
                    if (q + n > count) return false;
                    if (PieceAt(p, n, q)) break;
                }
            }
            // Overwritten by each attempt, including those that fail at a later piece, so the
            // positions are meaningful only straight after a successful call.
            piece.pos = q;
            pos = q + n;
        }
        *end = pos;
        return true;
    }

    // Pattern mode takes precedence over set mode, and set mode over plain text. The end is
    // exclusive and may be written even when the whole word test then fails, so use it only on
    // true.
    bool MatchAt(int i, int* end) {
        if (options & kFindPattern) {
            if (!PatternAt(i, end)) return false;
        } else if (options & (kFindCharSet | kFindNotInSet)) {
            if (i >= count) return false;
            bool in = StringOps<C>::InSet(text[i], what, options & kFindIgnoreCase);
            // Rejects a unit inside the set when searching for one outside it, and a unit outside
            // the set otherwise.
            if (in == !!(options & kFindNotInSet)) return false;
            *end = i + 1;
        } else {
            if (!PieceAt(what, whatCount, i)) return false;
            *end = i + whatCount;
        }
        // Tests only the neighbours of the match, and the text's edges count as boundaries. "cat"
        // is refused in "cat_1" because '_' is a word character.
        if (options & kFindWholeWord) {
            if (i > 0 && IsWordChar(text[i - 1], options)) return false;
            if (*end < count && IsWordChar(text[*end], options)) return false;
        }
        return true;
    }

    // Returns the start of the match, or its end under kFindReturnEnd. matchEnd is written only on
    // success.
    int Run(int start, int* matchEnd) {
        bool charFind = options & (kFindCharSet | kFindNotInSet);
        bool skipQuoted = options & kFindSkipQuoted;
        int found = -1, end = 0;
        // An empty text, pattern or set finds nothing, except that with kFindNotInSet every unit
        // lies outside an empty set and so matches.
        if (whatCount > 0 || (options & kFindNotInSet)) {
            if (options & kFindBackward) {
                // Going backward, start is the last position where a match may begin; the match
                // itself may run past it. A negative start finds nothing.
                int from = start >= count ? count - 1 : start;
                if (skipQuoted) {
                    // Quoted stretches are defined reading forwards.
                    bool quoted = false;
                    for (int i = 0; i <= from; i++) {
                        if (text[i] == '"') quoted = !quoted;
                        else if (!quoted && MatchAt(i, &end)) found = i, *matchEnd = end;
                    }
                    // Attempts after the last hit have overwritten the piece positions, so the
                    // match is repeated to restore them for the caller.
                    if (found >= 0 && (options & kFindPattern)) MatchAt(found, &end);
                } else {
                    for (int i = from; i >= 0; i--) {
                        if (MatchAt(i, &end)) {
                            found = i, *matchEnd = end;
                            break;
                        }
                    }
                }
            } else {
                // Quotes are counted from start, which is taken to lie outside quotes. Only the
                // beginning of a match has to be unquoted.
                bool quoted = false;
                for (int i = start < 0 ? 0 : start; i < count; i++) {
                    if (skipQuoted && text[i] == '"') {
                        quoted = !quoted;
                        continue;
                    }
                    if (!quoted && MatchAt(i, &end)) {
                        found = i, *matchEnd = end;
                        break;
                    }
                }
            }
        }
        if (found < 0) {
            // With kFindReturnEnd a set find that fails yields the text length, so a caller can
            // take the result as the end of a run without testing for -1.
            return (charFind && (options & kFindReturnEnd)) ? count : -1;
        }
        return (options & kFindReturnEnd) ? *matchEnd : found;
    }
};

// Edits s from left to right and returns the number of replacements. Each search resumes behind
// the inserted text, so replacements are never searched again: "a" to "aa" on "aaa" hits positions
// 0, 2 and 4 and gives six letters with a result of 3.
template <typename C> int ReplaceAllImpl(String& s, const C* find, const C* repl, int options,
                                         int start, int maxCount) {
    int findCount = StringOps<C>::TextCount(find, String::kToEnd);
    int replCount = StringOps<C>::TextCount(repl, String::kToEnd);
    // The loop needs the start of the match and a position that only grows, so flags that change
    // either are dropped.
    options &= ~(kFindBackward | kFindReturnEnd);
    int made = 0, pos = start < 0 ? 0 : start;
    while (made < maxCount && pos <= StringOps<C>::Count(s)) {
        int end = 0;
        int at = FindImpl(s, find, findCount, pos, options, nullptr, &end);
        if (at < 0) break;
        if (end > at) {
            StringOps<C>::Splice(s, at, end - at, nullptr, 0);
        }
        if (replCount > 0) {
            StringOps<C>::Splice(s, at, 0, repl, replCount);
        }
        made++;
        // An empty match must still move the search on.
        pos = at + replCount + (end == at ? 1 : 0);
    }
    return made;
}

// Trims first so that outer quotes stand at the ends, then unquotes, undoubles and trims what was
// inside. With all those options, ' "a ""b"" " ' becomes 'a "b"'. The counter rises only for
// pieces actually stored.
template <typename C> void EmitPiece(Vector<String>& out, const C* start, int n, int options,
                                     int* added) {
    String piece;
    piece.AssignBytes(start, n * StringOps<C>::kUnit);
    auto trim = [&] {
        if (options & kSplitTrim) {
            if (sizeof(C) == 1) piece.Trim();
            else piece.TrimW();
        }
    };
    trim();
    if (options & kSplitUnquote) {
        int c = StringOps<C>::Count(piece);
        const C* u = StringOps<C>::Units(piece);
        // Needs two units, or a lone quote would count as both the opening and the closing one.
        if (c >= 2 && u[0] == '"' && u[c - 1] == '"') {
            // The closing quote goes first, since removing the opening one would shift its index.
            StringOps<C>::Splice(piece, c - 1, 1, nullptr, 0);
            StringOps<C>::Splice(piece, 0, 1, nullptr, 0);
            if (options & kSplitUndoubleQuotes) {
                const C two[3] = {'"', '"', 0}, one[2] = {'"', 0};
                ReplaceAllImpl<C>(piece, two, one, 0, 0, String::kToEnd);
            }
            trim();
        }
    }
    if (!piece.IsEmpty() || (options & kSplitKeepEmpty)) {
        out.Add(piece);
        (*added)++;
    }
}

// Appends to out without clearing it and returns how many pieces were added. pieceStart marks the
// open piece while i runs ahead; skipped escapes, quotes and doubled separators stay in the piece
// as written.
template <typename C> int SplitImpl(const String& s, Vector<String>& out, const C* seps,
                                    int options) {
    const C* t = StringOps<C>::Units(s);
    int count = StringOps<C>::Count(s);
    int added = 0, pieceStart = 0, i = 0;
    bool sawSeparator = false;
    while (i < count) {
        C c = t[i];
        if ((options & kSplitBackslash) && c == '\\') {
            i += 2;
            continue;
        }
        if ((options & kSplitQuotes) && c == '"') {
            // An unclosed quote takes the rest of the text into the last piece. A doubled quote
            // closes and reopens at once, so separators after it remain protected.
            for (i++; i < count && t[i] != '"'; i++) {
                if ((options & kSplitBackslash) && t[i] == '\\') i++;
            }
            i++;
            continue;
        }
        int sepLen = 0;
        if (StringOps<C>::InSet(c, seps, false)) {
            // Pairs are taken from the left: with ',' as separator, "a,,,b" keeps the first two
            // commas as text and splits at the third, giving "a,," and "b".
            if ((options & kSplitDoubledIsText) && i + 1 < count && t[i + 1] == c) {
                i += 2;
                continue;
            }
            sepLen = 1;
        } else if ((options & kSplitAtLineBreak) && IsBreak(c)) {
            // Two different break characters in a row, such as "\r\n", form one separator, while
            // "\n\n" is two and encloses an empty piece.
            sepLen = (i + 1 < count && IsBreak(t[i + 1]) && t[i + 1] != c) ? 2 : 1;
        } else if ((options & kSplitAtZero) && c == 0) {
            sepLen = 1;
        }
        if (!sepLen) {
            i++;
            continue;
        }
        int end = (options & kSplitKeepSeparator) ? i + sepLen : i;
        EmitPiece(out, t + pieceStart, end - pieceStart, options, &added);
        i += sepLen;
        pieceStart = i;
        sawSeparator = true;
    }
    if (pieceStart > count) pieceStart = count;
    // The text after the last separator. "a," yields a final empty piece under kSplitKeepEmpty,
    // but an empty input yields none, as no separator was seen.
    if (pieceStart < count || (sawSeparator && (options & kSplitKeepEmpty))) {
        EmitPiece(out, t + pieceStart, count - pieceStart, options, &added);
    }
    return added;
}

// Orders by unsigned bytes, and a prefix comes before the longer text. The length guard keeps
// memcmp from being called with null pointers for empty data.
int CompareBytes(const void* a, int aLen, const void* b, int bLen) {
    int n = aLen < bLen ? aLen : bLen;
    int r = n > 0 ? memcmp(a, b, (size_t)n) : 0;
    if (r) return r < 0 ? -1 : 1;
    return aLen < bLen ? -1 : aLen > bLen ? 1 : 0;
}

int CompareAsciiCase(const char* a, int aLen, const char* b, int bLen) {
    int n = aLen < bLen ? aLen : bLen;
    for (int i = 0; i < n; i++) {
        // tolower is defined only for unsigned char values and EOF, so a negative char must be
        // cast first. Its result follows the C locale in force, unlike the fixed ASCII folding of
        // the finds.
        int x = tolower((unsigned char)a[i]), y = tolower((unsigned char)b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return aLen < bLen ? -1 : aLen > bLen ? 1 : 0;
}

int CompareUnits(const wchar16* a, int aCount, const wchar16* b, int bCount) {
    int n = aCount < bCount ? aCount : bCount;
    for (int i = 0; i < n; i++) {
        // Compares as unsigned so that units from 0x8000 up sort last whatever the signedness of
        // wchar16.
        if (a[i] != b[i]) return (uint16_t)a[i] < (uint16_t)b[i] ? -1 : 1;
    }
    return aCount < bCount ? -1 : aCount > bCount ? 1 : 0;
}

} // namespace

template <typename C> int FindImpl(const String& s, const C* what, int whatCount, int start,
                                   int options, WildcardA_Occurrence* found, int* matchEnd) {
    Finder<C> f{StringOps<C>::Units(s), StringOps<C>::Count(s), what, whatCount, options, {}};
    if (!f.text) f.text = (const C*)s.CStr();
    int end = 0;
    if (options & kFindPattern) {
        f.SplitPattern();
    }
    int at = f.Run(start, &end);
    // Stays 0 when nothing was found.
    if (matchEnd) *matchEnd = end;
    if (found) {
        // Cleared on a miss too, so a reused occurrence never keeps portions of an earlier search.
        found->portions.Clear();
        if (at >= 0 && (options & kFindPattern)) found->portions.AppendAll(f.pieces);
    }
    return at;
}

// The template body lives here while string_ops.h only declares it, so other sources using it link
// against these two instances.
template int FindImpl<char>(const String&, const char*, int, int, int, WildcardA_Occurrence*, int*);
template int FindImpl<wchar16>(const String&, const wchar16*, int, int, int, WildcardA_Occurrence*, int*);

int String::Find(const char* what, int start, int options) const {
    return FindImpl(*this, what, StringOps<char>::TextCount(what, kToEnd), start, options, nullptr, nullptr);
}

int String::FindW(const wchar16* what, int start, int options) const {
    return FindImpl(*this, what, ::WLen(what), start, options, nullptr, nullptr);
}

// Goes through set mode, so a '?' is not a wildcard here, and a miss under kFindReturnEnd gives
// the length instead of -1.
int String::FindChar(char c, int start, int options) const {
    const char set[2] = {c, 0};
    return FindImpl(*this, set, 1, start, options | kFindCharSet, nullptr, nullptr);
}

int String::FindCharW(wchar16 c, int start, int options) const {
    const wchar16 set[2] = {c, 0};
    return FindImpl(*this, set, 1, start, options | kFindCharSet, nullptr, nullptr);
}

int String::FindAnyOf(const char* set, int start, int options) const {
    return FindImpl(*this, set, StringOps<char>::TextCount(set, kToEnd), start, options | kFindCharSet, nullptr, nullptr);
}

int String::FindAnyOfW(const wchar16* set, int start, int options) const {
    return FindImpl(*this, set, ::WLen(set), start, options | kFindCharSet, nullptr, nullptr);
}

// A null set contains nothing, so the first unit tried matches.
int String::FindNotOf(const char* set, int start, int options) const {
    return FindImpl(*this, set, StringOps<char>::TextCount(set, kToEnd), start, options | kFindNotInSet, nullptr, nullptr);
}

int String::FindNotOfW(const wchar16* set, int start, int options) const {
    return FindImpl(*this, set, ::WLen(set), start, options | kFindNotInSet, nullptr, nullptr);
}

int String::FindPattern(const char* pattern, int start, int options, WildcardA_Occurrence* found) const {
    return FindImpl(*this, pattern, StringOps<char>::TextCount(pattern, kToEnd), start, options | kFindPattern, found, nullptr);
}

int String::FindPatternW(const wchar16* pattern, int start, int options, WildcardA_Occurrence* found) const {
    return FindImpl(*this, pattern, ::WLen(pattern), start, options | kFindPattern, found, nullptr);
}

// With kFindPattern in options, find is read as a '*' pattern; the replacement is inserted
// literally either way.
int String::ReplaceAll(const char* find, const char* replacement, int options, int start, int maxCount) {
    return ReplaceAllImpl(*this, find, replacement, options, start, maxCount);
}

int String::ReplaceAllW(const wchar16* find, const wchar16* replacement, int options, int start, int maxCount) {
    return ReplaceAllImpl(*this, find, replacement, options, start, maxCount);
}

int String::Split(Vector<String>& out, const char* separators, int options) const {
    return SplitImpl(*this, out, separators, options);
}

int String::SplitW(Vector<String>& out, const wchar16* separators, int options) const {
    return SplitImpl(*this, out, separators, options);
}

// Lengths are compared first, so memcmp reads only bytes both strings have.
bool String::Equals(const String& o) const {
    return len_ == o.len_ && (len_ == 0 || memcmp(data_, o.data_, (size_t)len_) == 0);
}

// A null text counts as empty.
bool String::Equals(const char* text) const {
    int n = StringOps<char>::TextCount(text, kToEnd);
    return len_ == n && (n == 0 || memcmp(data_, text, (size_t)n) == 0);
}

bool String::EqualsI(const char* text) const {
    return CompareAsciiCase(CStr(), len_, text ? text : "", StringOps<char>::TextCount(text, kToEnd)) == 0;
}

// The byte length must be exactly twice the unit count, so an odd length never compares equal.
bool String::EqualsW(const wchar16* text) const {
    int n = ::WLen(text);
    return len_ == 2 * n && CompareUnits(WStr(), n, text, n) == 0;
}

bool String::EqualsIW(const wchar16* text) const {
    return CompareIW(text) == 0;
}

// Byte order is not unit order for wide text. In little-endian memory 0x0100 is stored as 00 01
// and sorts before 0x0041, stored as 41 00, while CompareW puts it after.
int String::Compare(const String& o) const {
    return CompareBytes(data_, len_, o.data_, o.len_);
}

int String::Compare(const char* text) const {
    return CompareBytes(data_, len_, text, StringOps<char>::TextCount(text, kToEnd));
}

int String::CompareI(const char* text) const {
    return CompareAsciiCase(CStr(), len_, text ? text : "", StringOps<char>::TextCount(text, kToEnd));
}

int String::CompareW(const wchar16* text) const {
    return CompareUnits(WStr(), WLen(), text ? text : WStr() + WLen(), ::WLen(text));
}

// Leaves case rules to the platform instead of the tolower loop of CompareI. EqualsIW relies on
// this result, so equality and order agree.
int String::CompareIW(const wchar16* text) const {
    static const wchar16 kNone[1] = {0};
    return platform::CompareInvariantIgnoreCase(WStr(), WLen(), text ? text : kNone, ::WLen(text));
}

#pragma once

// String: the one text and byte-buffer type. It holds narrow text (the ANSI
// code page or UTF-8, as the caller decides), UTF-16 text or binary data, and
// does not record which: the caller picks the narrow form of an operation
// (positions and lengths in bytes) or the wide form, suffixed W (positions and
// counts in UTF-16 code units; the byte length is twice the count).
//
// Invariants: when a block is present, the two bytes at Len() and Len()+1 are
// zero, so the content always reads as a NUL-terminated narrow and wide string;
// CStr()/WStr() never return null. Content may contain zero bytes. Copies copy
// the bytes (no sharing); moves take the block over. A string that is never
// written owns no block.
//
// Positions are 0-based. A length or count of kToEnd (2147483647) means "as far
// as the text goes". Out-of-range positions never fault: reads return 0,
// writes and Splice return false and change nothing, finds return -1. No
// operation reports a lack of memory: that ends in the out-of-memory report.

#include "base/platform.h"

#include <stdarg.h>
#include <stdint.h>

template <typename T> class Vector;
struct WildcardA_Occurrence;

// Options of Find*, ReplaceAll and the pattern search (one word for narrow and
// wide forms).
enum FindOptions : int {
    kFindIgnoreCase = 0x1,      // narrow: ASCII folding; wide: WideUpper
    kFindWholeWord = 0x2,       // no word character right before or after
    kFindQuestionAny = 0x4,     // '?' in the searched-for text matches any one char
    kFindSkipQuoted = 0x10,     // skip double-quoted stretches of the text
    kFindBackward = 0x20,       // from the start position towards the beginning
    kFindReturnEnd = 0x2000,    // return the position just after the match; a
                                // character find returns the length when none
    kFindCharSet = 0x4000,      // the searched-for text is a set of characters
    kFindPattern = 0x80000,     // '*' pattern ("**" is a literal star)
    kFindHighIsWord = 0x100000, // characters 128-255 are word characters
    kFindPatternMultiLine = 0x200000, // pattern pieces may be separated by line breaks
};

// Options of Split.
enum SplitOptions : int {
    kSplitKeepEmpty = 0x1,     // keep empty pieces (and a final one after a trailing separator)
    kSplitAtZero = 0x2,        // a zero byte ends a piece
    kSplitAtLineBreak = 0x4,   // CR, LF, CR LF or LF CR end a piece
    kSplitTrim = 0x8,          // trim " \r\n\t" from both ends of each piece
    kSplitQuotes = 0x10,       // separators inside "..." are ordinary
    kSplitKeepSeparator = 0x20,// the piece includes its separator
    kSplitUnquote = 0x100,     // a piece in "..." loses the two quotes
    kSplitUndoubleQuotes = 0x200, // with kSplitUnquote: "" inside becomes "
    kSplitDoubledIsText = 0x400,  // a doubled separator is text
    kSplitBackslash = 0x800,   // a backslash makes the next character ordinary
};

// Options of RemoveChars.
enum RemoveCharsOptions : int {
    kRemoveIgnoreCase = 0x1,
    kRemoveStopAfterFirst = 0x8,
    kRemoveSkipQuoted = 0x10,
    kRemoveFromRight = 0x20,
    kRemoveStopAtKept = 0x40,
    kRemoveNotInSet = 0x80,
};

// Option of ToNarrow.
constexpr int kToNarrowNoBestFit = 0x1;

class String {
  public:
    static constexpr int kToEnd = 2147483647;
    static const char kBlanks[]; // " \r\n\t"

    // --- Construction and ownership -------------------------------------
    String() = default;
    String(const char* text, int len = kToEnd);
    String(const wchar16* text, int count = kToEnd);
    String(const String& other);
    String(String&& other) noexcept; // takes the block over
    ~String();
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator=(const wchar16* text);

    // Moves other's block into this string; other becomes empty, blockless.
    void TakeOver(String& other);
    // Hands the block to the caller (free it with mem::Free); may be null.
    char* Release();
    // Adopts a block from mem::Alloc holding len content bytes and capacity
    // bytes (capacity >= len + 2).
    void Adopt(char* block, int len, int capacity);
    void Clear(); // length 0, keeps the block
    void Free();  // releases the block

    // --- Access ----------------------------------------------------------
    const char* CStr() const;     // never null
    const wchar16* WStr() const;  // never null
    char* Data() { return data_; } // null when blockless
    const char* Data() const { return data_; }
    wchar16* WData() { return (wchar16*)data_; }
    int Len() const { return len_; }        // bytes
    int WLen() const { return len_ / 2; }   // UTF-16 code units
    int Capacity() const { return cap_; }
    bool IsEmpty() const { return len_ == 0; }
    bool HasBlock() const { return data_ != nullptr; }

    char At(int pos) const;        // 0 outside
    wchar16 AtW(int index) const;  // 0 outside
    // Checked references: outside the text is an internal fatal error.
    char& Ref(int pos);
    wchar16& RefW(int index);
    bool SetAt(int pos, char c);   // false outside
    bool SetAtW(int index, wchar16 c);
    uint32_t ReadU16(int offset) const; // little-endian; 0xFFFF when it does not fit
    int32_t ReadU32(int offset) const;  // little-endian; -1 when it does not fit
    bool WriteU32(int offset, uint32_t value);

    // --- Assignment ------------------------------------------------------
    // A source inside this string's own block is allowed.
    void Assign(const char* text, int len = kToEnd);
    void AssignW(const wchar16* text, int count = kToEnd);
    void Assign(const String& other);
    void AssignBytes(const void* bytes, int len);
    // this = a + b in one allocation (a may be null).
    void Concat(const char* a, const String& b);
    void ConcatW(const wchar16* a, const String& b);

    // --- Length and capacity ---------------------------------------------
    // Truncates or extends (new bytes undefined); 0 or less frees the block.
    void SetLen(int len);
    void SetLenW(int count) { SetLen(count > kToEnd / 2 ? kToEnd : count * 2); }
    void SetLenExact(int len);            // block of exactly len + 2 bytes
    void SetLenExtra(int len, int extra); // block of len + max(extra, 2) when too small
    void Reserve(int len);                // room for len bytes; keeps the content

    // --- Splice and its forms --------------------------------------------
    // Replaces count bytes at pos by len bytes from src (src null: the bytes
    // are left undefined). The source may lie inside this string.
    bool Splice(int pos, int count, const void* src, int len);
    bool SpliceW(int index, int count, const wchar16* src, int srcCount);
    bool Insert(int pos, const char* text, int len = kToEnd);
    bool InsertW(int index, const wchar16* text, int count = kToEnd);
    bool Erase(int pos, int count = kToEnd);
    bool EraseW(int index, int count = kToEnd);
    bool Replace(int pos, int count, const char* text, int len = kToEnd);
    bool ReplaceW(int index, int count, const wchar16* text, int textCount = kToEnd);
    void Prepend(const char* text, int len = kToEnd);
    void PrependW(const wchar16* text, int count = kToEnd);
    bool InsertRepeated(int pos, char c, int times);
    bool InsertRepeatedW(int index, wchar16 c, int times);
    bool InsertRepeated(int pos, const char* text, int times);
    bool InsertRepeatedW(int index, const wchar16* text, int times);
    void Fill(char c, int times);        // the text becomes times copies of c
    void FillW(wchar16 c, int times);

    // --- Appending ---------------------------------------------------------
    void Append(const char* text, int len = kToEnd);
    void AppendW(const wchar16* text, int count = kToEnd);
    void Append(const String& other);
    void AppendBytes(const void* bytes, int len);
    void AppendChar(char c);
    void AppendCharW(wchar16 c);
    void AppendInt(int64_t value);
    void AppendIntW(int64_t value);
    void AppendUInt(uint64_t value);
    // decimals < 0: "%.6f" with trailing zeros (and a bare point) removed.
    void AppendDouble(double value, int decimals = -1);
    void AppendDoubleW(double value, int decimals = -1);
    // Upper-case hex without leading zeros, '0'-padded to minDigits.
    void AppendHex(uint64_t value, int minDigits = 1);
    void AppendHexW(uint64_t value, int minDigits = 1);
    // Appends C strings up to a null pointer: AppendList("a", "b", nullptr).
    void AppendList(const char* first, ...);
    void AppendListW(const wchar16* first, ...);

    // --- Formatting (see base/format.h for the conversions) -------------------
    // Output is limited to 65,536 units (a fixed stack buffer).
    void Format(const char* format, ...);
    void FormatW(const wchar16* format, ...);
    void AppendFormat(const char* format, ...);
    void AppendFormatW(const wchar16* format, ...);
    void FormatV(const char* format, va_list args);
    void FormatVW(const wchar16* format, va_list args);
    void AppendFormatV(const char* format, va_list args);
    void AppendFormatVW(const wchar16* format, va_list args);
    // "%d bytes", "%.2f KB", "%.2f MB", "%.2f GB", "%.2f TB".
    void FormatSize(uint64_t bytes);
    void FormatSizeW(uint64_t bytes);

    // --- Prefixes and suffixes ----------------------------------------------
    // I: narrow ASCII case-insensitive; IW: wide, invariant locale, case ignored.
    bool StartsWith(const char* prefix) const;
    bool StartsWithI(const char* prefix) const;
    bool StartsWithW(const wchar16* prefix) const;
    bool StartsWithIW(const wchar16* prefix) const;
    bool EndsWith(const char* suffix) const;
    bool EndsWithI(const char* suffix) const;
    bool EndsWithW(const wchar16* suffix) const;
    bool EndsWithIW(const wchar16* suffix) const;
    // Remove it if present; true when it matched.
    bool RemovePrefix(const char* prefix);
    bool RemovePrefixI(const char* prefix);
    bool RemovePrefixW(const wchar16* prefix);
    bool RemovePrefixIW(const wchar16* prefix);
    bool RemoveSuffix(const char* suffix);
    bool RemoveSuffixI(const char* suffix);
    bool RemoveSuffixW(const wchar16* suffix);
    bool RemoveSuffixIW(const wchar16* suffix);
    // Removes the first/last n characters (clipped); returns the number removed.
    int RemoveFirst(int n);
    int RemoveFirstW(int n);
    int RemoveLast(int n);
    int RemoveLastW(int n);
    bool RemoveLeadingChar(char c);
    bool RemoveLeadingCharW(wchar16 c);
    bool RemoveTrailingChar(char c);
    bool RemoveTrailingCharW(wchar16 c);
    // Strips first ... last when both are there (e.g. surrounding quotes).
    bool RemoveEnclosing(char first, char last);
    bool RemoveEnclosingW(wchar16 first, wchar16 last);
    // Adds c unless the text already starts/ends with it; true when added.
    bool EnsureLeadingChar(char c);
    bool EnsureLeadingCharW(wchar16 c);
    bool EnsureTrailingChar(char c);
    bool EnsureTrailingCharW(wchar16 c);

    // --- Cutting at a character or position -------------------------------
    // Keep the text before / after the first / last c; false (unchanged) when
    // c does not occur.
    bool KeepBeforeFirst(char c);
    bool KeepBeforeLast(char c);
    bool KeepAfterFirst(char c);
    bool KeepAfterLast(char c);
    bool KeepBeforeFirstW(wchar16 c);
    bool KeepBeforeLastW(wchar16 c);
    bool KeepAfterFirstW(wchar16 c);
    bool KeepAfterLastW(wchar16 c);
    // Two parts; the separator goes to neither. before/after may be null and
    // may be this string. SplitAtPos: before = [0, pos), after = [pos, end).
    bool SplitAtPos(int pos, String* before, String* after) const;
    bool SplitAtPosW(int index, String* before, String* after) const;
    bool SplitAtLast(char c, String* before, String* after) const;
    bool SplitAtLastW(wchar16 c, String* before, String* after) const;
    bool SplitAtFirst(const char* separator, String* before, String* after) const;
    bool SplitAtFirstW(const wchar16* separator, String* before, String* after) const;

    // --- Substrings -----------------------------------------------------
    String Substr(int start, int len = kToEnd) const;
    String SubstrW(int start, int count = kToEnd) const;
    void SubstrTo(String& target, int start, int len = kToEnd) const;
    void SubstrToW(String& target, int start, int count = kToEnd) const;
    void KeepRange(int start, int len = kToEnd); // in place
    void KeepRangeW(int start, int count = kToEnd);

    // --- Trimming and removing characters ---------------------------------
    // Return the number of characters removed.
    int Trim(const char* set = kBlanks);
    int TrimLeft(const char* set = kBlanks);
    int TrimRight(const char* set = kBlanks);
    int TrimW(const wchar16* set = nullptr); // null: " \r\n\t"
    int TrimLeftW(const wchar16* set = nullptr);
    int TrimRightW(const wchar16* set = nullptr);
    int RemoveChars(const char* set, int options = 0);
    int RemoveCharsW(const wchar16* set, int options = 0);

    // --- Line breaks ---------------------------------------------------
    // Appends CR LF unless empty (or evenIfEmpty) or already ending in CR/LF.
    bool EnsureLineBreak(bool evenIfEmpty = false);
    bool EnsureLineBreakW(bool evenIfEmpty = false);
    int CountTrailingLineBreaks() const;
    int CountTrailingLineBreaksW() const;
    // Every break becomes CR LF; returns the number of breaks changed.
    int NormalizeLineEndings();
    int NormalizeLineEndingsW();
    // Position after the next break at or after pos (CR LF / LF CR count as
    // one); -1, or the length with lengthIfNone, when there is none.
    int FindEndOfLine(int pos, bool skipQuoted = false, bool lengthIfNone = false) const;
    int FindEndOfLineW(int index, bool skipQuoted = false, bool lengthIfNone = false) const;

    // --- Case ------------------------------------------------------------
    int ToLowerAscii(); // returns the number changed
    int ToUpperAscii();
    int ToUpperW();     // WideUpper on every unit
    // The wide upper-case mapping of case-insensitive wide operations.
    static wchar16 WideUpper(wchar16 c);
    typedef wchar16 (*WideUpperFn)(wchar16 c);
    static void SetWideUpperMapping(WideUpperFn fn); // null: built-in mapping

    // --- Replacing -------------------------------------------------------
    int ReplaceChar(char from, char to, bool ignoreCase = false);
    int ReplaceCharW(wchar16 from, wchar16 to, bool ignoreCase = false);
    int ReplaceCharByText(char c, const char* text);
    int ReplaceCharByTextW(wchar16 c, const wchar16* text);
    // Replaces occurrences of find (with the find options) from start, at most
    // maxCount times; returns the number made. The search continues after each
    // inserted replacement. In pattern mode the whole matched stretch goes.
    int ReplaceAll(const char* find, const char* replacement, int options = 0, int start = 0,
                   int maxCount = kToEnd);
    int ReplaceAllW(const wchar16* find, const wchar16* replacement, int options = 0,
                    int start = 0, int maxCount = kToEnd);

    // --- Binary and encodings ----------------------------------------------
    void SwapBytePairs();     // UTF-16 byte order change
    void NarrowLowBytes();    // keep the low byte of every code unit
    bool IsAscii() const;     // every byte below 128
    bool IsAsciiW() const;    // every code unit below 128
    // Removes the characters of removeSet, then decodes hex pairs in place.
    // Returns the new length, -1 for an odd count, -2 for a non-hex digit.
    int DecodeHex(const char* removeSet = " ");
    // If the text ends in digits (a leading '-' is a sign unless signAllowed
    // is false), adds delta keeping the zero-padded width; else appends delta.
    void IncrementTrailingNumberW(int64_t delta, bool signAllowed = true);

    // --- Comparison -----------------------------------------------------
    bool Equals(const String& other) const; // exact bytes
    bool Equals(const char* text) const;
    bool EqualsI(const char* text) const;   // ASCII case ignored
    bool EqualsW(const wchar16* text) const;
    bool EqualsIW(const wchar16* text) const; // invariant locale, case ignored
    int Compare(const String& other) const;  // -1/0/1, bytes
    int Compare(const char* text) const;
    int CompareI(const char* text) const;
    int CompareW(const wchar16* text) const; // code units
    int CompareIW(const wchar16* text) const;
    bool operator==(const String& o) const { return Equals(o); }
    bool operator!=(const String& o) const { return !Equals(o); }
    bool operator==(const char* t) const { return Equals(t); }
    bool operator!=(const char* t) const { return !Equals(t); }
    bool operator<(const String& o) const { return Compare(o) < 0; }

    // --- Finding -------------------------------------------------------
    // Returns the position (bytes / code units) or -1. With kFindBackward the
    // search starts at start and moves towards 0; start kToEnd means the end.
    int Find(const char* what, int start = 0, int options = 0) const;
    int FindW(const wchar16* what, int start = 0, int options = 0) const;
    int FindChar(char c, int start = 0, int options = 0) const;
    int FindCharW(wchar16 c, int start = 0, int options = 0) const;
    int FindLastChar(char c) const { return FindChar(c, kToEnd, kFindBackward); }
    int FindLastCharW(wchar16 c) const { return FindCharW(c, kToEnd, kFindBackward); }
    int FindAnyOf(const char* set, int start = 0, int options = 0) const;
    int FindAnyOfW(const wchar16* set, int start = 0, int options = 0) const;
    int FindNotOf(const char* set, int start = 0, int options = 0) const;
    int FindNotOfW(const wchar16* set, int start = 0, int options = 0) const;
    // Pattern search with the found pieces (kFindPattern is implied).
    int FindPattern(const char* pattern, int start, int options, WildcardA_Occurrence* found) const;
    int FindPatternW(const wchar16* pattern, int start, int options,
                     WildcardA_Occurrence* found) const;
    bool Contains(const char* what) const { return Find(what) >= 0; }
    bool ContainsW(const wchar16* what) const { return FindW(what) >= 0; }

    // --- Numbers ---------------------------------------------------------
    // Signed decimal at *pos ('+'/'-'), *pos advanced past the digits;
    // INT32_MIN when *pos is outside, 0 when no digit follows.
    int32_t ParseInt(int& pos) const;
    int32_t ParseIntW(int& index) const;
    int64_t ParseInt64(int& pos) const;
    int64_t ParseInt64W(int& index) const;
    // From the first digit, '+', '-' or '.'; 0 when there is none.
    double FindNumber() const;
    int32_t FindInt() const;
    int64_t FindInt64() const;

    // --- Split ---------------------------------------------------------
    // Appends the pieces to out; returns how many were appended.
    int Split(Vector<String>& out, const char* separators, int options = 0) const;
    int SplitW(Vector<String>& out, const wchar16* separators, int options = 0) const;

    // --- Conversion ----------------------------------------------------
    // codePage -1 or 0: the ANSI code page; 1200/1201: UTF-16 LE/BE. target
    // may be this string. On failure the target is emptied and false returned.
    bool ToWide(String& target, int codePage = -1) const;
    bool ToNarrow(String& target, int codePage = -1, const char* defaultChar = "?",
                  int options = 0) const;

    // --- Hash (the hash map's string key) ---------------------------------
    uint32_t Hash() const;

  private:
    void Terminate();
    void Reallocate(int capacity);
    void MakeRoom(int len);
    void AssignRange(const void* src, int len);
    template <typename C> friend struct StringOps;

    char* data_ = nullptr;
    int32_t len_ = 0;
    int32_t cap_ = 0;
};

// Length of a NUL-terminated wide text (null is empty).
int WLen(const wchar16* text);

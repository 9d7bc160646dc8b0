// String: storage, the capacity policy, assignment, Splice and its forms.

#include "base/string.h"

#include "base/memory.h"
#include "base/string_ops.h"

#include <string.h>

const char String::kBlanks[] = " \r\n\t";

namespace {

// Two zeros, so that a blockless string, like a real block, also ends when its CStr() is read as
// wide text.
const char kEmptyNarrow[2] = {0, 0};
const wchar16 kEmptyWide[1] = {0};

// Capacity for "set length to n" (also plain assignment).
int64_t SetLenCapacity(int64_t n) {
    // A length of 10 gives 12, 100 gives 140 and 20000 gives 21024. For a short odd n this is one
    // byte less than Needed, which CheckedCapacity makes good.
    return n < 64 ? n + 2 : n < 16384 ? n + 40 : n + 1024;
}

// Capacity when an edit needs room for m bytes: at least doubles.
int64_t MakeRoomCapacity(int64_t m) {
    // Doubling keeps a run of small appends from reallocating each time: room for 10 bytes gives
    // 34, for 200 gives 448.
    return m < 128 ? 2 * m + 14 : m < 4096 ? 2 * m + 48 : m < 16384 ? 2 * m + 96 : 2 * m + 2048;
}

// The block holds the content and its two zero bytes; after an odd length a
// third one, so that a wide read (two bytes at a time) stops inside the block.
int Needed(int64_t len) {
    // Lengths 5 and 6 both need 8 bytes.
    return (int)(len + 2 + (len & 1));
}

bool Fits(int capacity, int len) {
    return capacity >= Needed(len);
}

bool InBlock(const String& s, const void* p) {
    const char* c = (const char*)p;
    return s.Data() && c >= s.Data() && c < s.Data() + s.Capacity();
}

} // namespace

int WLen(const wchar16* text) {
    int n = 0;
    if (text) {
        while (text[n]) n++;
    }
    return n;
}

String::String(const char* text, int len) {
    Assign(text, len);
}

String::String(const wchar16* text, int count) {
    AssignW(text, count);
}

String::String(const String& other) {
    AssignRange(other.data_, other.len_);
}

String::String(String&& other) noexcept {
    TakeOver(other);
}

String::~String() {
    mem::Free(data_);
}

String& String::operator=(const String& other) {
    if (this != &other) {
        AssignRange(other.data_, other.len_);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    TakeOver(other);
    return *this;
}

String& String::operator=(const char* text) {
    Assign(text);
    return *this;
}

String& String::operator=(const wchar16* text) {
    AssignW(text);
    return *this;
}

void String::TakeOver(String& other) {
    // Without this test, moving a string onto itself would free the block and lose the text.
    if (this == &other) {
        return;
    }
    mem::Free(data_);
    data_ = other.data_;
    len_ = other.len_;
    cap_ = other.cap_;
    other.data_ = nullptr;
    other.len_ = other.cap_ = 0;
}

char* String::Release() {
    char* block = data_;
    data_ = nullptr;
    len_ = cap_ = 0;
    return block;
}

void String::Adopt(char* block, int len, int capacity) {
    // Handing in the block already held changes nothing, and len and capacity are ignored; going
    // on would free the block about to be adopted.
    if (block == data_) {
        return;
    }
    mem::Free(data_);
    data_ = block;
    len_ = block ? len : 0;
    cap_ = block ? capacity : 0;
    if (data_) {
        // A capacity of len + 2 is one byte short for an odd length: 5 bytes in a block of 7 make
        // it grow to 8.
        if (!Fits(cap_, len_)) {
            Reallocate(Needed(len_));
        }
        Terminate();
    }
}

void String::Clear() {
    if (data_) {
        len_ = 0;
        Terminate();
    }
}

void String::Free() {
    mem::Free(data_);
    data_ = nullptr;
    len_ = cap_ = 0;
}

const char* String::CStr() const {
    return data_ ? data_ : kEmptyNarrow;
}

const wchar16* String::WStr() const {
    return data_ ? (const wchar16*)data_ : kEmptyWide;
}

void String::Terminate() {
    // Needs a block that Fits len_. For length 3, bytes 3, 4 and 5 become zero, and a wide read
    // finds its zero unit at bytes 4 and 5.
    data_[len_] = 0;
    data_[len_ + 1] = 0;
    if (len_ & 1) {
        data_[len_ + 2] = 0;
    }
}

// Leaves len_ and the zero bytes alone, so the caller has to Terminate afterwards. Storing the
// block relies on mem::OutOfMemory not returning.
void String::Reallocate(int capacity) {
    void* block = mem::ReallocQuiet(data_, (size_t)capacity);
    if (!block) {
        mem::OutOfMemory((size_t)capacity);
    }
    data_ = (char*)block;
    cap_ = capacity;
}

static int CheckedCapacity(int64_t capacity, int64_t len) {
    if (capacity < Needed(len)) {
        capacity = Needed(len);
    }
    if (capacity > String::kToEnd) {
        mem::OutOfMemory((size_t)(capacity > (int64_t)SIZE_MAX ? SIZE_MAX : capacity));
    }
    return (int)capacity;
}

void String::MakeRoom(int len) {
    if (!Fits(cap_, len)) {
        int64_t want = MakeRoomCapacity(len);
        // From 1073740800 bytes on, doubling would pass kToEnd; then just the needed bytes are
        // requested.
        Reallocate(CheckedCapacity(want > kToEnd ? Needed(len) : want, len));
    }
}

void String::SetLen(int len) {
    if (len <= 0) {
        Free();
        return;
    }
    // Reallocates to grow, but also to shrink when the block is too roomy: with capacity 5000,
    // length 3976 keeps the block, while 3975 moves to one of 4015 bytes.
    if (!Fits(cap_, len) || len < cap_ - 1024) {
        Reallocate(CheckedCapacity(SetLenCapacity(len), len));
    }
    len_ = len;
    Terminate();
}

void String::SetLenExact(int len) {
    if (len <= 0) {
        Free();
        return;
    }
    // Tests for unequal, not for too small, so a larger block shrinks as well. An odd length takes
    // the third zero byte: 5 gives a block of 8.
    if (cap_ != Needed(len)) {
        Reallocate(CheckedCapacity(Needed(len), len));
    }
    len_ = len;
    Terminate();
}

void String::SetLenExtra(int len, int extra) {
    if (len <= 0) {
        Free();
        return;
    }
    if (!Fits(cap_, len)) {
        // The extra bytes include the zero bytes: length 100 with extra 50 gives a block of 150. A
        // block that already fits is kept, whatever extra says.
        Reallocate(CheckedCapacity((int64_t)len + (extra > 2 ? extra : 2), len));
    }
    len_ = len;
    Terminate();
}

void String::Reserve(int len) {
    if (len > 0 && !Fits(cap_, len)) {
        Reallocate(CheckedCapacity(Needed(len), len));
        Terminate();
    }
}

void String::AssignRange(const void* src, int len) {
    if (len <= 0 || !src) {
        Free();
        return;
    }
    if (InBlock(*this, src)) {
        // Copy out of our own block into a fresh one, then drop the old.
        String fresh;
        fresh.SetLen(len);
        memcpy(fresh.data_, src, (size_t)len);
        TakeOver(fresh);
        return;
    }
    // SetLen may move the block, which is harmless here because src lies outside it. The zero
    // bytes it writes sit past len, so the copy leaves them intact.
    SetLen(len);
    memcpy(data_, src, (size_t)len);
}

void String::Assign(const char* text, int len) {
    AssignRange(text, StringOps<char>::TextCount(text, len));
}

void String::AssignW(const wchar16* text, int count) {
    AssignRange(text, StringOps<wchar16>::TextCount(text, count) * 2);
}

void String::Assign(const String& other) {
    if (this != &other) {
        AssignRange(other.data_, other.len_);
    }
}

void String::AssignBytes(const void* bytes, int len) {
    AssignRange(bytes, len);
}

template <typename C> static void ConcatImpl(String& s, const C* a, const String& b) {
    int aBytes = StringOps<C>::TextCount(a, String::kToEnd) * (int)sizeof(C);
    // Built apart because a or b may lie in s itself; s stays unchanged until TakeOver.
    String joined;
    int64_t total = (int64_t)aBytes + b.Len();
    if (total > String::kToEnd - 3) {
        mem::OutOfMemory((size_t)total);
    }
    joined.SetLen((int)total);
    if (total > 0) {
        memcpy(joined.Data(), a, (size_t)aBytes);
        memcpy(joined.Data() + aBytes, b.CStr(), (size_t)b.Len());
    }
    s.TakeOver(joined);
}

void String::Concat(const char* a, const String& b) {
    ConcatImpl(*this, a, b);
}

void String::ConcatW(const wchar16* a, const String& b) {
    ConcatImpl(*this, a, b);
}

bool String::Splice(int pos, int count, const void* src, int len) {
    // A pos equal to len_ is valid and means appending. A call with nothing to remove and nothing
    // to insert returns false, so Erase with count 0 does too.
    if (pos < 0 || pos > len_ || (len < 0 && count > 0) || (count <= 0 && len < 1)) {
        return false;
    }
    if (count < 0) {
        count = 0;
    }
    // Comparing with what is left, instead of adding pos and count, avoids an overflow when count
    // is kToEnd.
    if (count > len_ - pos) {
        count = len_ - pos;
    }
    if (src && len > 0 && InBlock(*this, src)) {
        // The block may move or its tail shift under the source: copy it first.
        String copy;
        copy.AssignRange(src, len);
        // The copy lies outside this block, so the recursion goes just one level deep.
        return Splice(pos, count, copy.data_, len);
    }
    int64_t newLen = (int64_t)len_ - count + len;
    if (newLen > kToEnd - 2) {
        mem::OutOfMemory((size_t)newLen);
    }
    // With nothing behind the replaced part, room is enough. Otherwise the tail moves down, or up
    // once MakeRoom has enlarged the block; equal lengths move nothing. Replacing 2 bytes at 1 in
    // "abcdef" by "XYZ" makes the length 7, moves "def" from 3 to 4 and gives "aXYZdef".
    if (pos + count >= len_) {
        MakeRoom((int)newLen);
    } else if (len < count) {
        memmove(data_ + pos + len, data_ + pos + count, (size_t)(len_ - pos - count));
    } else if (len > count) {
        MakeRoom((int)newLen);
        memmove(data_ + pos + len, data_ + pos + count, (size_t)(len_ - pos - count));
    }
    len_ = (int)newLen;
    if (data_) {
        Terminate();
    }
    if (src && len > 0) {
        memcpy(data_ + pos, src, (size_t)len);
    }
    return true;
}

static int UnitsToBytes(int n) {
    // Clamps where doubling would overflow an int. A count of kToEnd thus stays kToEnd, which
    // Splice clips to the end of the text.
    if (n >= String::kToEnd / 2) return String::kToEnd;
    if (n <= -String::kToEnd / 2) return -String::kToEnd;
    return n * 2;
}

bool String::SpliceW(int index, int count, const wchar16* src, int srcCount) {
    if (index < 0 || index > WLen()) {
        return false;
    }
    return Splice(index * 2, UnitsToBytes(count), src, UnitsToBytes(srcCount));
}

bool String::Insert(int pos, const char* text, int len) {
    return Splice(pos, 0, text, StringOps<char>::TextCount(text, len));
}

bool String::InsertW(int index, const wchar16* text, int count) {
    return SpliceW(index, 0, text, StringOps<wchar16>::TextCount(text, count));
}

bool String::Erase(int pos, int count) {
    return Splice(pos, count, nullptr, 0);
}

bool String::EraseW(int index, int count) {
    return SpliceW(index, count, nullptr, 0);
}

bool String::Replace(int pos, int count, const char* text, int len) {
    return Splice(pos, count, text, StringOps<char>::TextCount(text, len));
}

bool String::ReplaceW(int index, int count, const wchar16* text, int textCount) {
    return SpliceW(index, count, text, StringOps<wchar16>::TextCount(text, textCount));
}

void String::Prepend(const char* text, int len) {
    Splice(0, 0, text, StringOps<char>::TextCount(text, len));
}

void String::PrependW(const wchar16* text, int count) {
    SpliceW(0, 0, text, StringOps<wchar16>::TextCount(text, count));
}

template <typename C>
static bool InsertRepeatedImpl(String& s, int index, const C* unit, int unitCount, int times) {
    int64_t total = (int64_t)unitCount * (times > 0 ? times : 0);
    if (index < 0 || index > StringOps<C>::Count(s) || total < 1) {
        return false;
    }
    if (total * (int64_t)sizeof(C) > String::kToEnd - 2) {
        mem::OutOfMemory((size_t)(total * (int64_t)sizeof(C)));
    }
    int pos = index * (int)sizeof(C);
    int unitBytes = unitCount * (int)sizeof(C);
    // The repeated text may lie inside s: copy it before the block moves.
    String piece;
    piece.AssignBytes(unit, unitBytes);
    // The null source opens the whole gap at once, its bytes undefined until the loop fills them.
    // "ab" three times at 1 in "XY" opens 6 bytes and gives "XabababY".
    s.Splice(pos, 0, nullptr, (int)(total * (int64_t)sizeof(C)));
    for (int i = 0; i < times; i++) {
        memcpy(s.Data() + pos + (int64_t)i * unitBytes, piece.Data(), (size_t)unitBytes);
    }
    return true;
}

bool String::InsertRepeated(int pos, char c, int times) {
    return InsertRepeatedImpl(*this, pos, &c, 1, times);
}

bool String::InsertRepeatedW(int index, wchar16 c, int times) {
    return InsertRepeatedImpl(*this, index, &c, 1, times);
}

bool String::InsertRepeated(int pos, const char* text, int times) {
    return InsertRepeatedImpl(*this, pos, text, StringOps<char>::TextCount(text, kToEnd), times);
}

bool String::InsertRepeatedW(int index, const wchar16* text, int times) {
    // The :: is needed: inside the class, plain WLen means the member function, which takes no
    // argument.
    return InsertRepeatedImpl(*this, index, text, ::WLen(text), times);
}

void String::Fill(char c, int times) {
    // Dropping the old text first lets the insertion start at length 0; with times of 0 or less
    // the string stays blockless.
    Free();
    InsertRepeated(0, c, times);
}

void String::FillW(wchar16 c, int times) {
    Free();
    InsertRepeatedW(0, c, times);
}

void String::Append(const char* text, int len) {
    int n = StringOps<char>::TextCount(text, len);
    if (n > 0) {
        Splice(len_, 0, text, n);
    }
}

void String::AppendW(const wchar16* text, int count) {
    int n = StringOps<wchar16>::TextCount(text, count);
    if (n > 0) {
        Splice(len_, 0, text, UnitsToBytes(n));
    }
}

void String::Append(const String& other) {
    if (other.len_ > 0) {
        // Appending a string to itself works, because Splice first copies a source that lies in
        // its own block.
        Splice(len_, 0, other.data_, other.len_);
    }
}

void String::AppendBytes(const void* bytes, int len) {
    if (bytes && len > 0) {
        Splice(len_, 0, bytes, len);
    }
}

void String::AppendChar(char c) {
    Splice(len_, 0, &c, 1);
}

void String::AppendCharW(wchar16 c) {
    Splice(len_, 0, &c, 2);
}

template <typename C> static void AppendListImpl(String& s, const C* first, va_list args) {
    int64_t total = 0;
    va_list count;
    // Walking the list uses it up, and it is walked twice, so the measuring pass takes a copy.
    va_copy(count, args);
    for (const C* p = first; p; p = va_arg(count, const C*)) {
        total += StringOps<C>::TextCount(p, String::kToEnd) * (int64_t)sizeof(C);
    }
    va_end(count);
    int64_t newLen = s.Len() + total;
    if (newLen > String::kToEnd - 1026) {
        mem::OutOfMemory((size_t)newLen);
    }
    // Grows once for the whole list, so the appends below need no reallocation. A new length of 10
    // that does not fit reserves 1032, which makes a block of 1034 bytes.
    if (!Fits(s.Capacity(), (int)newLen)) {
        s.Reserve((int)newLen + 1022); // total length + 1024 with the terminator room
    }
    for (const C* p = first; p; p = va_arg(args, const C*)) {
        s.AppendBytes(p, StringOps<C>::TextCount(p, String::kToEnd) * (int)sizeof(C));
    }
}

void String::AppendList(const char* first, ...) {
    va_list args;
    va_start(args, first);
    AppendListImpl(*this, first, args);
    va_end(args);
}

void String::AppendListW(const wchar16* first, ...) {
    va_list args;
    va_start(args, first);
    AppendListImpl(*this, first, args);
    va_end(args);
}

char String::At(int pos) const {
    return (pos >= 0 && pos < len_) ? data_[pos] : 0;
}

wchar16 String::AtW(int index) const {
    return (index >= 0 && index < len_ / 2) ? ((const wchar16*)data_)[index] : 0;
}

char& String::Ref(int pos) {
    if (pos < 0 || pos >= len_) {
        KH_INTERNAL_FATAL();
    }
    return data_[pos];
}

wchar16& String::RefW(int index) {
    // Halving leaves out an odd last byte: with length 5, indexes 0 and 1 are valid.
    if (index < 0 || index >= len_ / 2) {
        KH_INTERNAL_FATAL();
    }
    return ((wchar16*)data_)[index];
}

bool String::SetAt(int pos, char c) {
    if (pos < 0 || pos >= len_) {
        return false;
    }
    data_[pos] = c;
    return true;
}

bool String::SetAtW(int index, wchar16 c) {
    if (index < 0 || index >= len_ / 2) {
        return false;
    }
    ((wchar16*)data_)[index] = c;
    return true;
}

uint32_t String::ReadU16(int offset) const {
    // Subtracting from len_ cannot overflow, and for a text under 2 bytes the limit is negative,
    // so no offset passes. The caller cannot tell this 0xFFFF from stored bytes FF FF.
    if (offset < 0 || offset > len_ - 2) {
        return 0xFFFF;
    }
    const unsigned char* p = (const unsigned char*)data_ + offset;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}

int32_t String::ReadU32(int offset) const {
    if (offset < 0 || offset > len_ - 4) {
        return -1;
    }
    const unsigned char* p = (const unsigned char*)data_ + offset;
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

bool String::WriteU32(int offset, uint32_t value) {
    if (offset < 0 || offset > len_ - 4) {
        return false;
    }
    unsigned char* p = (unsigned char*)data_ + offset;
    for (int i = 0; i < 4; i++) {
        // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
        p[i] = (unsigned char)(value >> (8 * i));
    }
    return true;
}

// Adds the little-endian 4-byte groups, the bytes left over and the length to a start value,
// modulo 2^32. "abcde" adds 0x64636261, 0x65 and 5, which gives 0xDE461F68. A sum ignores the
// order of whole groups, so equal hashes do not mean equal text.
uint32_t String::Hash() const {
    uint32_t h = 0x79E2BC9D;
    if (!data_ || len_ <= 0) {
        return h;
    }
    const unsigned char* p = (const unsigned char*)data_;
    int i = 0;
    for (; i + 4 <= len_; i += 4) {
        h += (uint32_t)p[i] | ((uint32_t)p[i + 1] << 8) | ((uint32_t)p[i + 2] << 16) |
             ((uint32_t)p[i + 3] << 24);
    }
    for (; i < len_; i++) {
        // Bytes left over are sign-extended: 0xFF takes 1 away instead of adding 255.
        h += (uint32_t)(int32_t)(signed char)p[i];
    }
    return h + (uint32_t)len_;
}

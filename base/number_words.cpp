/*
 * Turns a 64-bit integer into English words in two stages: Collect fills a fixed list of word
 * pointers, and Render joins them with spaces onto the caller's string. The cardinal form renders
 * the whole list; the ordinal form renders all but the last word and inflects that one. Both
 * append, so text already in the output stays.
 */
#include "base/number_words.h"

#include <cstring>

#include "base/fr_core.h"

namespace {

const char* const kUnits[20] = {
    "Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine",
    "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen",
    "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty",
                               "Sixty", "Seventy", "Eighty", "Ninety"};
const char* const kScales[] = {"", "Thousand", "Million", "Billion", "Trillion",
                               "Quadrillion", "Quintillion"};

// Ordinals whose cardinal does not just take "th".
struct OrdinalWord {
    const char* cardinal;
    const char* ordinal;
};
const OrdinalWord kIrregularOrdinals[] = {
    {"One", "First"}, {"Two", "Second"}, {"Three", "Third"}, {"Five", "Fifth"},
    {"Eight", "Eighth"}, {"Nine", "Ninth"}, {"Twelve", "Twelfth"},
};

// At most 7 scale groups of "X Hundred Y Z Scale" plus "Minus".
struct Words {
    // Seven groups of at most five words plus the sign make 36, which fits the 40 slots; Add
    // itself does not check.
    const char* items[40];
    int count = 0;
    void Add(const char* w) { items[count++] = w; }
};

void CollectBelowThousand(Words& words, int n) {
    if (n >= 100) {
        words.Add(kUnits[n / 100]);
        words.Add("Hundred");
        n %= 100;
        // Stops here so that 300 gives "Three Hundred" and not "Three Hundred Zero".
        if (n == 0) return;
    }
    if (n < 20) {
        words.Add(kUnits[n]);
        return;
    }
    words.Add(kTens[n / 10]);
    if (n % 10) words.Add(kUnits[n % 10]);
}

void Collect(Words& words, int64_t n) {
    // Negating in unsigned arithmetic also handles the smallest int64_t, whose magnitude no
    // int64_t can hold.
    uint64_t v = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (n < 0) words.Add("Minus");
    if (v == 0) {
        words.Add(kUnits[0]);
        return;
    }
    int groups[7] = {};
    int count = 0;
    for (; v; v /= 1000) groups[count++] = static_cast<int>(v % 1000);
    for (int i = count - 1; i >= 0; --i) {
        // A zero group drops its scale word too: 1000005 splits into 5, 0, 1 and gives "One
        // Million Five".
        if (groups[i] == 0) continue;
        CollectBelowThousand(words, groups[i]);
        if (i) words.Add(kScales[i]);
    }
}

void Render(String& out, const Words& words, int last) {
    for (int i = 0; i < last; ++i) {
        if (i) out.Append(" ");
        out.Append(words.items[i]);
    }
}

}  // namespace

void AppendCardinalWords(String& out, int64_t n) {
    Words words;
    Collect(words, n);
    Render(out, words, words.count);
}

void AppendOrdinalWords(String& out, int64_t n) {
    Words words;
    Collect(words, n);
    Render(out, words, words.count - 1);
    if (words.count > 1) out.Append(" ");
    // The list has at least one word, since zero adds "Zero"; 100 gives "One" and then
    // "Hundredth".
    const char* last = words.items[words.count - 1];
    for (const OrdinalWord& w : kIrregularOrdinals) {
        if (strcmp(w.cardinal, last) == 0) {
            out.Append(w.ordinal);
            return;
        }
    }
    size_t len = strlen(last);
    if (last[len - 1] == 'y') {  // Twenty -> Twentieth
        out.Append(last, static_cast<int>(len - 1));
        out.Append("ieth");
        return;
    }
    out.Append(last);
    out.Append("th");
}

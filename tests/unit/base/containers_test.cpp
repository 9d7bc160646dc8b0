/*
 * Exercises the vector, list, array and hash map containers through their public calls, including
 * positions out of range, copies of a container's own elements and emptied containers. Larger runs
 * compare a vector with a plain array and count its allocations through a replaced realloc
 * function. The death tests register the expected fatal text with probe first and then run the
 * failing call in a child process. The type names checked at the start also appear in those fatal
 * messages.
 */
#include "base/fr_core.h"
#include "fatal_probe.h"

#include <gtest/gtest.h>
#include <stdlib.h>

struct MB_Button {
    int id = 0;
    String text;
};
KH_STRUCT_NAME(MB_Button)

namespace {

// Comparing instead of subtracting keeps the sign right for values far apart, where a difference
// would overflow.
int CompareInts(const int* a, const int* b) {
    return *a < *b ? -1 : *a > *b;
}

int CompareStrings(const String* a, const String* b) {
    return a->Compare(*b);
}

template <typename T> String Names() {
    return String(TypeNameOf<T>().text);
}

// Counts live objects so that a missed or double delete shows. Implicit copies would not be
// counted, so the test stores pointers only.
struct Counted {
    static int alive;
    Counted() { alive++; }
    ~Counted() { alive--; }
};
int Counted::alive = 0;

} // namespace

TEST(TypeName, SpelledAsTheMicrosoftCompilerDoes) {
    EXPECT_STREQ(Names<String>().CStr(), "class String");
    EXPECT_STREQ(Names<MB_Button>().CStr(), "struct MB_Button");
    EXPECT_STREQ(Names<int>().CStr(), "int");
    EXPECT_STREQ(Names<unsigned int>().CStr(), "unsigned int");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // template list.
    EXPECT_STREQ((Names<Bucket<String, String>*>().CStr()), "class Bucket<class String,class String> *");
    EXPECT_STREQ(Names<Vector<int>>().CStr(), "class Vector<int>");
    EXPECT_STREQ(Names<const char*>().CStr(), "char const *");
    EXPECT_STREQ(Names<WildcardA_Portion>().CStr(), "struct WildcardA_Portion");
}

TEST(Vector, ValueElements) {
    Vector<String> v;
    v.Add(String("b"));
    v.Add(String("d"));
    v.Insert(0, String("a"));
    v.Insert(2, String("c"));
    // A position past the end appends: the inserts turn "bd" into "abd", then "abcd", then
    // "abcde".
    v.Insert(99, String("e"));
    ASSERT_EQ(v.Count(), 5);
    String all;
    for (String& s : v) all.Append(s);
    EXPECT_STREQ(all.CStr(), "abcde");
    v.Add(v[0]); // a copy of its own element, while the block moves
    EXPECT_STREQ(v[5].CStr(), "a");
    EXPECT_TRUE(v.RemoveAt(5));
    EXPECT_FALSE(v.RemoveAt(5));
    // Taking out element 7 of a short vector: an empty element, no change.
    String out = v.TakeOut(7);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(v.Count(), 5);
    // "abcde" loses b and then e, leaving "acd". Swapping 0 and 2 gives "dca", position 3 is
    // refused, and Sort restores "acd".
    EXPECT_STREQ(v.TakeOut(1).CStr(), "b");
    EXPECT_STREQ(v.TakeLast().CStr(), "e");
    EXPECT_EQ(v.Count(), 3);
    EXPECT_TRUE(v.Swap(0, 2));
    EXPECT_FALSE(v.Swap(0, 3));
    v.Sort(CompareStrings);
    EXPECT_STREQ(v[0].CStr(), "a");
    EXPECT_STREQ(v[2].CStr(), "d");
    Vector<String> w;
    w.Add(String("z"));
    w.PrependAll(v);
    // Appending the vector to itself must take its length beforehand: "acdz" becomes "acdzacdz",
    // so z stands at 3 and 7.
    w.AppendAll(w);
    EXPECT_EQ(w.Count(), 8);
    EXPECT_STREQ(w[3].CStr(), "z");
    EXPECT_STREQ(w[7].CStr(), "z");
    w.SetCount(2);
    EXPECT_EQ(w.Count(), 2);
    EXPECT_EQ(w.IndexOf(String("c")), 1);
    Vector<String> copy(w);
    w.Clear();
    EXPECT_EQ(copy.Count(), 2);
    String& fresh = copy.AddNew();
    EXPECT_TRUE(fresh.IsEmpty());
}

static int gBlockAllocations = 0;
// Counts requests for a new block only; resizing an existing block comes with a non-null pointer
// and is passed on uncounted.
static void* CountingRealloc(void* block, size_t size) {
    if (!block) gBlockAllocations++;
    return realloc(block, size);
}

TEST(Vector, LongListsGrowGeometrically) {
    // One block per Add made building a list quadratic; the count of blocks
    // must grow with the logarithm of the length. MB_Button's empty text
    // owns no block, so every allocation counted is the vector's.
    Vector<MB_Button> v;
    gBlockAllocations = 0;
    mem::ReallocFn previous = mem::SetReallocFunction(CountingRealloc);
    for (int i = 0; i < 20000; i++) v.AddNew().id = i;
    v.Insert(10, MB_Button());
    v.RemoveAt(10);
    // Put the former function back before the checks and the strings below, whose own allocations
    // would otherwise be counted.
    mem::SetReallocFunction(previous);
    // One block per Add would give about 20000. Doubling needs about 15 steps and growth by half
    // about 25, so 40 accepts either.
    EXPECT_LT(gBlockAllocations, 40);
    for (int i = 0; i < 20000; i++) ASSERT_EQ(v[i].id, i);
    // Shrinking and growing again gives fresh elements, as SetCount always did.
    v[5].text = String("kept");
    v[6].text = String("dropped");
    // Cutting to 6 keeps element 5 and drops 6 and 7. Growing to 8 must not bring back "dropped"
    // or the old id 7.
    v.SetCount(6);
    v.SetCount(8);
    EXPECT_STREQ(v[5].text.CStr(), "kept");
    EXPECT_TRUE(v[6].text.IsEmpty());
    EXPECT_EQ(v[7].id, 0);
    v.Reserve(100);
    EXPECT_EQ(v.Count(), 8);
}

TEST(Vector, ScalarElementsAgainstAModel) {
    // Front, back and middle insertions and removals, checked against a plain
    // array, exercise every relocation of the block with room at both ends.
    Vector<int> v;
    int model[3000];
    int n = 0;
    // A fixed seed repeats the same steps on each run, and the unsigned arithmetic below wraps by
    // definition.
    uint32_t seed = 12345;
    for (int step = 0; step < 6000; step++) {
        seed = seed * 1103515245 + 12345;
        // Of the seven values, 0 inserts at the front, 1 at the back, 2 to 4 at pos, and 5 and 6
        // remove.
        int op = (seed >> 16) % 7;
        // The range includes n itself, which is a valid place to insert.
        int pos = n ? (int)((seed >> 8) % (uint32_t)(n + 1)) : 0;
        if (op < 5 && n < 3000) {
            if (op == 0) pos = 0;
            if (op == 1) pos = n;
            v.Insert(pos, step);
            memmove(model + pos + 1, model + pos, (n - pos) * sizeof(int));
            model[pos] = step;
            n++;
        } else if (n > 0) {
            // Position n holds no element to remove, so the last one is taken instead.
            if (pos == n) pos--;
            EXPECT_EQ(v.TakeOut(pos), model[pos]);
            memmove(model + pos, model + pos + 1, (n - pos - 1) * sizeof(int));
            n--;
        }
        ASSERT_EQ(v.Count(), n);
    }
    for (int i = 0; i < n; i++) ASSERT_EQ(v[i], model[i]) << i;
    v.Sort(CompareInts);
    for (int i = 1; i < n; i++) ASSERT_LE(v[i - 1], v[i]);
    // Elements added by growing are zero, and a position out of range takes out zero without a
    // fatal error.
    v.SetCount(n + 10);
    EXPECT_EQ(v[n + 9], 0);
    EXPECT_EQ(v.TakeOut(-1), 0);
}

TEST(Vector, OwnedElementsAreDeleted) {
    {
        OwnedVector<Counted> v;
        // Every third object goes to the front and the others to the back, so both ends of the
        // block are used.
        for (int i = 0; i < 600; i++) v.Insert(i % 3 == 0 ? 0 : v.Count(), new Counted());
        EXPECT_EQ(Counted::alive, 600);
        EXPECT_TRUE(v.RemoveAt(10));
        // RemoveAt deletes its object, leaving 599. TakeOut hands ownership to the caller, so the
        // count stays at 599 until the delete below.
        Counted* mine = v.TakeOut(0);
        EXPECT_EQ(Counted::alive, 599);
        delete mine;
        // Shortening deletes the cut-off objects; the remaining five go with the vector at the end
        // of the block.
        v.SetCount(5);
        EXPECT_EQ(Counted::alive, 5);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(List, AppendRemoveIterate) {
    List<String> list;
    list.Add(String("one"));
    // The address is kept across the next Add, so elements of a list must not move when it grows.
    String* two = &list.Add(String("two"));
    list.Add(String("three"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Remove(two));
    // The element is no longer in the list, so the same address is now refused.
    EXPECT_FALSE(list.Remove(two));
    String all;
    for (String* s = list.First(); s; s = list.Next(s)) all.Append(*s);
    EXPECT_STREQ(all.CStr(), "onethree");
    EXPECT_TRUE(list.RemoveFirst());
    EXPECT_STREQ(list.First()->CStr(), "three");
    EXPECT_TRUE(list.RemoveLast());
    EXPECT_FALSE(list.RemoveLast());
    EXPECT_EQ(list.First(), nullptr);
}

TEST(Array, RowOfStrings) {
    Vector<Array<String>> rows;
    Array<String>& row = rows.AddNew();
    row.Add(String("a"));
    row.Add(String("b"));
    // Copies an element of the vector into the vector itself. The row reference is not used
    // afterwards, since adding may move the block.
    rows.Add(row);
    // Changing the copy must leave the first row alone, so the rows may not share storage.
    rows[1][1] = "c";
    EXPECT_STREQ(rows[0][1].CStr(), "b");
    EXPECT_STREQ(rows[1][1].CStr(), "c");
    EXPECT_TRUE(rows[1].RemoveAt(0));
    EXPECT_EQ(rows[1].Count(), 1);
}

TEST(HashMap, ConstructionAndInsertionOrder) {
    HashMap<String, String> map(100);
    // The expected sizes fit n * 5 / 4 + 1 in integers: 100 gives 126, 10 gives 13 and -1 gives 0.
    EXPECT_EQ(map.TableSize(), 126);
    EXPECT_TRUE(map.Set(String("A"), String("1")));
    EXPECT_TRUE(map.Set(String("B"), String("2")));
    EXPECT_TRUE(map.Set(String("C"), String("3")));
    // Set returns true only for a new key. Replacing a value keeps the entry's place, so B still
    // comes second.
    EXPECT_FALSE(map.Set(String("B"), String("two")));
    String order;
    for (auto* e = map.First(); e; e = map.Next(e)) order.AppendFormat("%s=%s ", e->key.CStr(), e->value.CStr());
    EXPECT_STREQ(order.CStr(), "A=1 B=two C=3 ");
    EXPECT_EQ(map.Count(), 3);
    EXPECT_STREQ(map.Get(String("C"))->CStr(), "3");
    EXPECT_EQ(map.Get(String("c")), nullptr);
    EXPECT_TRUE(map.Remove(String("A")));
    EXPECT_TRUE(map.RemoveNewest());
    // With A and C gone, B is both oldest and newest, so both ends must have been relinked.
    EXPECT_STREQ(map.Oldest()->key.CStr(), "B");
    EXPECT_EQ(map.Newest(), map.Oldest());
    EXPECT_TRUE(map.RemoveOldest());
    EXPECT_EQ(map.Newest(), nullptr);
    EXPECT_EQ(map.Oldest(), nullptr);
    // Adding after the map was emptied must set both ends again.
    map.Set(String("D"), String("4"));
    EXPECT_EQ(map.Newest(), map.Oldest());
    EXPECT_EQ(map.Count(), 1);
}

TEST(HashMap, Rehash) {
    HashMap<int, int> map(100);
    for (int i = 0; i < 100; i++) map.Set(i * 7, i);
    // With 100 entries the table keeps its 126 chains; with 600 the same call gives 1201, which is
    // 2 * 600 + 1.
    map.Rehash(0);
    EXPECT_EQ(map.TableSize(), 126);
    for (int i = 100; i < 600; i++) map.Set(i * 7, i);
    map.Rehash(0);
    EXPECT_EQ(map.TableSize(), 1201);
    int expect = 0;
    // Entries must still come in insertion order although their chains have changed.
    for (auto* e = map.First(); e; e = map.Next(e)) ASSERT_EQ(e->value, expect++);
    EXPECT_EQ(expect, 600);
    for (int i = 0; i < 600; i++) ASSERT_EQ(*map.Get(i * 7), i);
    // Fewer chains than entries is allowed: 600 entries share 13 chains and are still found.
    map.Rehash(10);
    EXPECT_EQ(map.TableSize(), 13);
    EXPECT_EQ(*map.Get(7 * 599), 599);
    // A table of no chains finds nothing.
    HashMap<int, int> none(-1);
    EXPECT_EQ(none.TableSize(), 0);
    EXPECT_EQ(none.Find(3), nullptr);
    EXPECT_TRUE(none.Set(3, 4));
    EXPECT_EQ(*none.Get(3), 4);
}

TEST(HashMap, SortAndKeyKinds) {
    HashMap<String, int> map(8);
    const char* names[] = {"pear", "apple", "fig", "kiwi"};
    for (int i = 0; i < 4; i++) map.Set(String(names[i]), i);
    // Bucket takes the value type first and the key type second, the reverse of HashMap.
    map.Sort([](const Bucket<int, String>* a, const Bucket<int, String>* b) {
        return a->key.Compare(b->key);
    });
    String order;
    for (auto* e = map.First(); e; e = map.Next(e)) order.AppendFormat("%s ", e->key.CStr());
    EXPECT_STREQ(order.CStr(), "apple fig kiwi pear ");
    // Sorting relinks the order itself: pear was added first but now counts as newest.
    EXPECT_STREQ(map.Newest()->key.CStr(), "pear");

    int a = 0, b = 0;
    HashMap<int*, bool> pointers(4);
    pointers.Set(&a, true);
    EXPECT_TRUE(pointers.Contains(&a));
    // Both integers are 0, so only a comparison by address tells the keys apart.
    EXPECT_FALSE(pointers.Contains(&b));
    HashMap<unsigned int, unsigned char> small(4);
    // The largest unsigned key would be -1 as a signed int, so it must still lead to a valid
    // chain.
    small.Set(0xFFFFFFFFu, 7);
    EXPECT_EQ(*small.Get(0xFFFFFFFFu), 7);
    HashMap<String, int> copy(map);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.TableSize(), map.TableSize());
    EXPECT_STREQ(copy.First()->key.CStr(), "apple");
    EXPECT_EQ(*copy.Get(String("kiwi")), 3);
}

TEST(ContainersDeath, VectorIndexOutOfRange) {
    // max_index is the count minus one, so five elements give 4 and an empty vector gives -1.
    probe::Expect("Vector<class String>[5]\r\nmax_index = 4");
    Vector<String> v;
    v.SetCount(5);
    EXPECT_EXIT(v[5], testing::ExitedWithCode(1), "FATAL-MATCH");
    probe::Expect("Vector<struct MB_Button>[-1]\r\nmax_index = -1");
    Vector<MB_Button> buttons;
    EXPECT_EXIT(buttons.At(-1), testing::ExitedWithCode(1), "FATAL-MATCH");
    probe::Expect("Vector<class Bucket<class String,class String> *>[2]\r\nmax_index = 1");
    Vector<Bucket<String, String>*> buckets;
    buckets.SetCount(2);
    EXPECT_EXIT(buckets[2], testing::ExitedWithCode(1), "FATAL-MATCH");
}

TEST(ContainersDeath, UnsupportedOperationIsInternalFatal) {
    probe::ExpectMatching([](const char* text) {
        // The fixed part is 45 characters long. The number after it only has to be positive, so
        // edits to the module do not break the check.
        return strncmp(text, "Internal Fatal Error\r\nModule: fr_core\r\nLine: ", 45) == 0 &&
               atoi(text + 45) > 0;
    });
    List<int> list;
    // The base reference gives access to Insert and At, operations that a List does not support.
    Container<int>& c = list;
    EXPECT_EXIT(c.Insert(0, 1), testing::ExitedWithCode(1), "FATAL-MATCH");
    EXPECT_EXIT(c.At(0), testing::ExitedWithCode(1), "FATAL-MATCH");
}

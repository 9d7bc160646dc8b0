/*
 * Runs String, Vector and HashMap once together, looking a key up through an equal copy.
 */
#include "base/fr_core.h"
#include "base/fr_thread.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) {
    String s("abc");
    s.Append("def");
    EXPECT_STREQ(s.CStr(), "abcdef");
    Vector<String> v;
    v.Add(s);
    HashMap<String, int> m(10);
    m.Set(s, 1);
    EXPECT_TRUE(m.Contains(String("abcdef")));
}

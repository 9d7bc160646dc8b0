/*
 * Runs BoundBackgroundSizes over sizes inside and outside their ranges, 0 to 10 for the two text
 * sizes and 0 to 100 for the picture, and checks the stored values and the note. A second pass
 * over the result must add no note.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "package/display_bounds.h"

namespace {

// What the package or the uninstall key may hold, and what is painted.
TEST(DisplayBounds, SizesOutsideTheirBoundsAreClampedAndNoted) {
    struct Case {
        double title, copyright;
        uint32_t picture;
        double titleUsed, copyrightUsed;
        uint32_t pictureUsed;
        const char* note;
    };
    const Case cases[] = {
        {1.0, 0.5, 60, 1.0, 0.5, 60, ""},
        {0, 10, 100, 0, 10, 100, ""},
        {2000, 1, 0, 10, 1, 0, "Title size 2000 is out of range; 10 is used.\r\n"},
        {-3, 1e300, 101, 0, 10, 100,
         "Title size -3 is out of range; 0 is used.\r\nCopyright size 1e+300 is out of range; 10 is used.\r\n"
         "Picture size 101 is out of range; 100 is used.\r\n"},
        {NAN, INFINITY, 0xFFFFFFFFu, 0, 10, 100,
         "Title size nan is out of range; 0 is used.\r\nCopyright size inf is out of range; 10 is used.\r\n"
         "Picture size 4294967295 is out of range; 100 is used.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        pkg::PackageSettings s;
        s.titleSize = c.title;
        s.copyrightSize = c.copyright;
        s.bitmapSize = c.picture;
        String note;
        pkg::BoundBackgroundSizes(s, note);
        EXPECT_EQ(s.titleSize, c.titleUsed);
        EXPECT_EQ(s.copyrightSize, c.copyrightUsed);
        EXPECT_EQ(s.bitmapSize, c.pictureUsed);
        EXPECT_STREQ(note.CStr(), c.note);
        // Bounded values stay as they are: a second pass notes nothing.
        String again;
        pkg::BoundBackgroundSizes(s, again);
        EXPECT_TRUE(again.IsEmpty());
    }
}

}  // namespace

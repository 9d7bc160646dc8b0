/*
 * Puts a duration in milliseconds into words, choosing the units by size and dropping what is
 * smaller than the second unit shown.
 */
#include "base/elapsed_time.h"

#include <cinttypes>

#include "base/fr_core.h"

namespace {

const char* Plural(int64_t n) { return n == 1 ? "" : "s"; }

}  // namespace

String ElapsedTimeText(int64_t t) {
    String out;
    if (t < 1000) {
        out.AppendFormat("%" PRId64 " millisecond%s", t, Plural(t));
        return out;
    }
    if (t < 100000) {
        // Rounding to one decimal can reach the limit: 99,960 gives "100.0 seconds".
        out.AppendFormat("%.1f seconds", static_cast<double>(t) / 1000);
        return out;
    }
    // Whole divisions cut off: 100,000 becomes 100 seconds, thus 1 minute and 40 seconds.
    const int64_t seconds = t / 1000;
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    if (seconds < 3600) {
        out.AppendFormat("%" PRId64 " minute%s, %" PRId64 " seconds", minutes, Plural(minutes),
                         seconds % 60);
    } else if (minutes < 1440) {
        out.AppendFormat("%" PRId64 " hour%s, %" PRId64 " minutes", hours, Plural(hours),
                         minutes % 60);
    } else {
        const int64_t days = hours / 24;
        out.AppendFormat("%" PRId64 " day%s, %" PRId64 " hours", days, Plural(days), hours % 24);
    }
    return out;
}

// Allocation with recovery, the low-memory handlers, the out-of-memory report
// and the fatal path.

#include "base/memory.h"

#include "base/format.h"
#include "base/hash_map.h"
#include "base/string.h"

#include <new>
#include <stdlib.h>

namespace {

// Used as an ordered set: the bool is always true and is not read. Handlers are asked in the order
// they registered.
typedef HashMap<LowMemoryHandler*, bool> HandlerMap;

const char kDefaultAdvice[] = "Make sure the hard drive is not full.";
// A limit for the whole run, as gRounds is not reset. Once it is reached, the handlers are no
// longer asked.
constexpr int kMaxRounds = 50000;
constexpr int kAttempts = 100;
constexpr int kMaxOnFatal = 100;

const char* gAdvice = kDefaultAdvice;
int gRounds = 0;
bool gMemoryShortage = false;
bool gFatalInProgress = false;
// Set when the registry is destroyed at exit, so that handlers which outlive it do not touch the
// dead map.
bool gRegistryGone = false;
FatalCallback gDisplay = nullptr;
FatalCallbackW gDisplayW = nullptr;
FatalCallback gOnFatal[kMaxOnFatal];
int gOnFatalCount = 0;
const char* gAppName = "";
mem::ReallocFn gRealloc = nullptr;

void* SystemRealloc(void* block, size_t size) {
    return gRealloc ? gRealloc(block, size) : realloc(block, size);
}

struct Registry {
    HandlerMap map{50};
    ~Registry() { gRegistryGone = true; }
};

// Built on first use, so a handler that is itself a global object can register whatever the order
// of static initialisation.
Registry& Handlers() {
    static Registry registry;
    return registry;
}

// Forgets every handler and frees the table, so that no handler runs again.
void EmptyRegistry() {
    if (gRegistryGone) return;
    HandlerMap& map = Handlers().map;
    // The map is destroyed and rebuilt in place. An expected count of -1 gives (−1 + 1) * 1.25 = 0
    // chains; a later Remove finds nothing there, and a later Set first makes a table.
    map.~HandlerMap();
    new (&map) HandlerMap(-1);
}

void ObjectNewHandler() {
    // operator new does not say how much it asked for.
    mem::NewHandler(0);
}

// The initialiser is run for its side effect: it installs the handler for operator new during
// static initialisation.
const bool gNewHandlerInstalled = (mem::InstallNewHandler(), true);

} // namespace

namespace mem {

void* Alloc(size_t size) {
    return Realloc(nullptr, size);
}

void* Realloc(void* block, size_t size) {
    size_t ask = size ? size : 1;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        void* p = SystemRealloc(block, ask);
        if (p) return p;
        if (attempt == kAttempts - 1) EmptyRegistry();
        NewHandler(size);
    }
    // Every round freed something and still nothing fits: the run ends here
    // with the report rather than with an exception nobody catches.
    EmptyRegistry();
    NewHandler(size);
    OutOfMemory(size);
}

void* ReallocQuiet(void* block, size_t size) {
    size_t ask = size ? size : 1;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        void* p = SystemRealloc(block, ask);
        if (p) return p;
        // Unlike Realloc, this stops as soon as a round frees nothing and reports failure by null.
        // After a failed realloc the old block is still valid and still the caller's.
        if (!AskLowMemoryHandlers()) break;
    }
    return nullptr;
}

void Free(void* block) {
    // Empty strings and containers free nothing; skipping the call saves a
    // trip through the C runtime and the heap for each of them.
    if (block) free(block);
}

bool AskLowMemoryHandlers() {
    gMemoryShortage = true;
    if (gRounds >= kMaxRounds) return false;
    gRounds++;
    if (gRegistryGone) return false;
    bool freed = false;
    HandlerMap& map = Handlers().map;
#if defined(__cpp_exceptions)
    try {
#endif
        for (auto* e = map.First(); e;) {
            auto* next = map.Next(e); // a handler may unregister itself
            if (e->key->ReleaseMemory()) freed = true;
            e = next;
        }
#if defined(__cpp_exceptions)
    } catch (...) {
        // A throwing handler ends the round with what was gained so far.
    }
#endif
    return freed;
}

bool MemoryShortageSeen() {
    return gMemoryShortage;
}

void SetOutOfMemoryAdvice(const char* advice) {
    // Only the pointer is kept, so the text must stay valid until it is replaced.
    gAdvice = advice ? advice : kDefaultAdvice;
}

const char* OutOfMemoryAdvice() {
    return gAdvice;
}

ReallocFn SetReallocFunction(ReallocFn fn) {
    ReallocFn old = gRealloc;
    gRealloc = fn;
    return old;
}

int NewHandler(size_t size) {
    // Returning means that memory was released and the caller should try again.
    if (AskLowMemoryHandlers()) return 1;
    OutOfMemory(size);
}

void InstallNewHandler() {
    std::set_new_handler(ObjectNewHandler);
}

static void AppendTo(char* buf, int cap, int& len, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // FormatV returns the units actually stored, so len stays below cap. Once the buffer is full,
    // the capacity passed is 1 and nothing more is added.
    len += fmt::FormatV(buf + len, cap - len, format, args);
    va_end(args);
}

// The dump reads the stack upwards from two marker words, through this
// frame and its callers': deliberately outside any one object, so it is kept
// out of the address sanitizer's reach.
__attribute__((noinline, no_sanitize("address"))) void OutOfMemory(size_t size) {
    // The report is built on the stack because the heap has just failed.
    char text[2048];
    int len = 0;
    AppendTo(text, sizeof text, len,
             "%s.\r\nAdvice: %s\r\nRequested size = %zu (0x%08zX)\r\n\r\nStack contents:",
             "Out Of Memory", gAdvice, size, size);
    volatile uint32_t markers[2];
    markers[0] = 0x11223344;
    markers[1] = 0x55667788;
    const volatile uint32_t* word = (const volatile uint32_t*)(uintptr_t)&markers[0];
    for (int i = 0; i < 80; i++) {
        uint32_t value = word[i];
        AppendTo(text, sizeof text, len, i % 8 == 0 ? "\r%08X" : " %08X", value);
    }
    Fatal(text);
}

} // namespace mem

LowMemoryHandler::LowMemoryHandler() {
    if (!gRegistryGone) Handlers().map.Set(this, true);
}

LowMemoryHandler::~LowMemoryHandler() {
    if (!gRegistryGone) Handlers().map.Remove(this);
}

void Fatal(const char* text) {
    if (gFatalInProgress) platform::ExitProcess(1);
    gFatalInProgress = true;
    if (!text) text = "";
    for (int i = 0; i < kMaxOnFatal && gOnFatalCount > 0; i++) {
        FatalCallback callback = gOnFatal[0];
        gOnFatalCount--;
        for (int k = 0; k < gOnFatalCount; k++) gOnFatal[k] = gOnFatal[k + 1];
#if defined(__cpp_exceptions)
        try {
            callback(text);
        } catch (...) {
            // The next callback still runs.
        }
#else
        callback(text);
#endif
    }
    if (gDisplay) gDisplay(text);
    platform::ExitProcess(1);
}

void FatalW(const wchar16* text) {
    if (gFatalInProgress) platform::ExitProcess(1);
    gFatalInProgress = true;
    static const wchar16 kNone[1] = {0};
    if (!text) text = kNone;
    if (gDisplayW) {
        gDisplayW(text);
    } else if (gDisplay) {
        // With only a narrow display installed, the text is converted for it.
        String wide(text), narrow;
        wide.ToNarrow(narrow, -1, "?");
        gDisplay(narrow.CStr());
    }
    platform::ExitProcess(1);
}

void FatalFormat(const char* format, ...) {
    // A fixed stack buffer avoids the heap; text beyond 4095 units is cut.
    char text[4096];
    va_list args;
    va_start(args, format);
    fmt::FormatV(text, 4096, format, args);
    va_end(args);
    Fatal(text);
}

void FatalFormatW(const wchar16* format, ...) {
    wchar16 text[4096];
    va_list args;
    va_start(args, format);
    fmt::FormatV(text, 4096, format, args);
    va_end(args);
    FatalW(text);
}

void InternalFatal(const char* module, int line) {
    FatalFormat("Internal Fatal Error\r\nModule: %s\r\nLine: %d", module, line);
}

void SetFatalDisplay(FatalCallback show) {
    gDisplay = show;
}

void SetFatalDisplayW(FatalCallbackW show) {
    gDisplayW = show;
}

FatalCallback FatalDisplay() {
    return gDisplay;
}

FatalCallbackW FatalDisplayW() {
    return gDisplayW;
}

void AddOnFatal(FatalCallback callback) {
    // A null callback, or one beyond the 100 places, is ignored without notice.
    if (callback && gOnFatalCount < kMaxOnFatal) gOnFatal[gOnFatalCount++] = callback;
}

bool FatalInProgress() {
    return gFatalInProgress;
}

namespace {

void ShowDefaultNarrow(const char* text) {
    String caption, wideText, wideCaption;
    caption.Format("FATAL ERROR - %s", gAppName);
    String(text).ToWide(wideText);
    caption.ToWide(wideCaption);
    platform::ShowFatalMessage(wideText.WStr(), wideCaption.WStr());
}

void ShowDefaultWide(const wchar16* text) {
    platform::ShowFatalMessage(text, WSTR("FATAL ERROR"));
}

} // namespace

void InstallDefaultFatalDisplays(const char* appName) {
    // The name is not copied and is read only when a fatal error is shown, so it must stay valid
    // until then.
    gAppName = appName ? appName : "";
    SetFatalDisplay(ShowDefaultNarrow);
    SetFatalDisplayW(ShowDefaultWide);
}

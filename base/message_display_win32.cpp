/*
 * Holds one registered display callback and passes each message to it, or to an ownerless
 * MessageBoxW while none is set.
 */
#include "base/message_display.h"

#include <windows.h>

#include "base/string.h"

namespace {

MessageDisplay gDisplay = nullptr;

}  // namespace

void SetMessageDisplay(MessageDisplay display) { gDisplay = display; }

int ShowBaseMessage(const String& textW, const String& captionW, unsigned flags) {
    if (gDisplay) return gDisplay(textW, captionW, flags);
    return MessageBoxW(nullptr, textW.WStr(), captionW.WStr(), flags);
}

#pragma once

// The base library's own messages (a process that could not start, a
// registry failure the caller asked to see) go through the program's message
// boxes once start-up has registered them, so they are localised and owned
// like every other; before that, and in test programs, a plain system box.

class String;

typedef int (*MessageDisplay)(const String& textW, const String& captionW, unsigned flags);

void SetMessageDisplay(MessageDisplay display);
int ShowBaseMessage(const String& textW, const String& captionW, unsigned flags);

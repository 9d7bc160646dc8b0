#pragma once
// Dispatches every message waiting in this thread's queue, so that windows stay
// alive while the thread works or waits.
void PumpPendingMessages();

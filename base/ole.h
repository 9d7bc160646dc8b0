#pragma once
// OLE on the main thread, initialised when first needed. Under Wine the
// first OLE or COM call on a thread makes the desktop window, which starts
// the desktop process (about 0.15 s); a run without windows and without COM
// (an automatic install of plain files) never pays it.

// OleInitialize once; every caller of COM, the shell's COM-based functions
// and windows that use OLE (rich edit, the folder browser) calls it first.
void InitializeOle();
// OleUninitialize when InitializeOle succeeded; for the exit routine.
void UninitializeOle();

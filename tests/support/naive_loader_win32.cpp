// A program that loads DLLs by bare name with the ordinary search order, the
// way the runtime must not: the planted-DLL campaign proves with it that its
// marks do appear when a program loads from its own or the current folder.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    int loaded = 0;
    for (int i = 1; i < argc; ++i)
        if (LoadLibraryW(argv[i])) ++loaded;
    return loaded;
}

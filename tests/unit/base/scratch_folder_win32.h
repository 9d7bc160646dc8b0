/*
 * Owns one temporary directory per object: the constructor creates it, the helpers build paths and
 * files inside it, and the destructor deletes the tree. Failures while creating, writing or
 * deleting are not reported, so a test notices them through its own checks. A separate function
 * looks for an unused drive letter.
 */
#pragma once

// A fresh folder under the Temp folder for one test, removed with all its
// contents afterwards, and small helpers to fill it.

#include "base/fr_core.h"

#include <windows.h>

#include <string>

class ScratchFolder {
  public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        wchar_t name[MAX_PATH];
        // GetTempPathW ends its result with a backslash, so the name follows directly. The serial
        // separates objects within a process; the process id and tick count separate runs.
        wsprintfW(name, L"%skh-test-%lu-%d-%lu", temp, GetCurrentProcessId(), ++serial,
                  GetTickCount());
        path_ = name;
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { RemoveTree(path_); }
    // A copy would delete the same folder a second time, while the first owner might still use it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or a path inside it, as a wide String.
    String Path(const wchar_t* relative = nullptr) const {
        std::wstring full = path_;
        if (relative) {
            full += L"\\";
            full += relative;
        }
        return String(full.c_str());
    }

    // Writes a file (creating its folder), returns its path.
    String Write(const wchar_t* relative, const char* content) const {
        String full = Path(relative);
        std::wstring folder(full.WStr());
        // Cuts the file name off: for a\b.txt the folder ending in \a remains.
        folder.resize(folder.rfind(L'\\'));
        // Creates one level, so deeper parents must exist already. For a folder that is there the
        // call fails without effect.
        CreateDirectoryW(folder.c_str(), nullptr);
        HANDLE h = CreateFileW(full.WStr(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        // The content ends at its first zero byte, and no terminator is written.
        WriteFile(h, content, (DWORD)strlen(content), &done, nullptr);
        CloseHandle(h);
        return full;
    }

    static std::string Read(const String& file) {
        HANDLE h = CreateFileW(file.WStr(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A marker text, so that an absent file differs from an empty one, which gives "".
            return "<missing>";
        }
        std::string out;
        char buffer[4096];
        DWORD done = 0;
        // At the end of a file ReadFile succeeds with zero bytes, so the count must be tested as
        // well as the result.
        while (ReadFile(h, buffer, sizeof buffer, &done, nullptr) && done > 0) {
            out.append(buffer, done);
        }
        CloseHandle(h);
        return out;
    }

    static bool Exists(const String& p) {
        return GetFileAttributesW(p.WStr()) != INVALID_FILE_ATTRIBUTES;
    }

  private:
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                // Following these entries would lead back to this folder or up to its parent.
                if (name == L"." || name == L"..") {
                    continue;
                }
                std::wstring full = folder + L"\\" + name;
                // A read-only file cannot be deleted, so the attribute is cleared first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(full);
                } else {
                    DeleteFileW(full.c_str());
                }
            } while (FindNextFileW(find, &data));
            // An open search keeps the folder in use, so it must end before the folder is removed.
            // By then the folder is empty, as RemoveDirectoryW requires.
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

// A drive letter that names no drive on this system, as "Q:".
inline std::wstring MissingDrive() {
    DWORD drives = GetLogicalDrives();
    for (int letter = 'Q'; letter <= 'Y'; letter++) {
        // Bit 0 stands for A:, so Q: is bit 16. The first clear bit gives the answer; B: is
        // returned when Q to Y are all taken.
        if (!(drives & (1u << (letter - 'A')))) {
            return std::wstring(1, (wchar_t)letter) + L":";
        }
    }
    return L"B:";
}

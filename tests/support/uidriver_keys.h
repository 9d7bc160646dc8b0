// The UI driver's keyboard and screen-reader view: keystrokes go to the
// control that has the focus in the program's thread, as the keyboard's
// would, so the program's own dialog manager turns them into Tab moves,
// default-button presses, Esc and access keys; and the name and role a screen
// reader gets for each control come from the system's accessibility layer.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace uikeys {

// The control with the keyboard focus in the thread of window, or null.
inline HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

struct NamedKey {
    const wchar_t* name;
    UINT vk;
};

const NamedKey kNamedKeys[] = {
    {L"TAB", VK_TAB},   {L"ENTER", VK_RETURN}, {L"ESC", VK_ESCAPE}, {L"SPACE", VK_SPACE}, {L"UP", VK_UP},
    {L"DOWN", VK_DOWN}, {L"HOME", VK_HOME},    {L"END", VK_END},    {L"BACK", VK_BACK},
};

inline LPARAM KeyData(UINT vk, bool up, bool alt) {
    LPARAM data = 1 | ((LPARAM)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
    if (alt) data |= 1 << 29;
    if (up) data |= (LPARAM)0xC0000000;
    return data;
}

// key: a name of kNamedKeys, "ALT+c" (an access key), or one character to
// type. False when there is nothing to send it to or the name is unknown.
inline bool SendKey(HWND window, const std::wstring& key) {
    HWND target = FocusOf(window);
    if (!target || (target != window && !IsChild(window, target))) target = window;
    for (const NamedKey& k : kNamedKeys) {
        if (key != k.name) continue;
        // The program's own message loop makes the characters of these, as
        // it would for the keyboard's.
        PostMessageW(target, WM_KEYDOWN, k.vk, KeyData(k.vk, false, false));
        PostMessageW(target, WM_KEYUP, k.vk, KeyData(k.vk, true, false));
        return true;
    }
    if (key.size() == 5 && key.compare(0, 4, L"ALT+") == 0) {
        // The character Alt+key makes is what carries an access key.
        UINT vk = (UINT)(WORD)VkKeyScanW(key[4]) & 0xFF;
        return PostMessageW(target, WM_SYSCHAR, key[4], KeyData(vk, false, true)) != FALSE;
    }
    if (key.size() == 1) return PostMessageW(target, WM_CHAR, key[0], 1) != FALSE;
    return false;
}

struct AccessibleInfo {
    bool answered = false;  // the accessibility layer gave an object
    bool hasName = false;
    std::wstring name;
    long role = 0;
};

// What a screen reader is told about the control: its name and role.
inline AccessibleInfo Describe(HWND control) {
    AccessibleInfo info;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, (DWORD)OBJID_CLIENT, IID_IAccessible, (void**)&object)) || !object)
        return info;
    info.answered = true;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (object->get_accName(self, &name) == S_OK && name) {
        info.hasName = true;
        info.name.assign(name, SysStringLen(name));
    }
    if (name) SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) info.role = role.lVal;
    VariantClear(&role);
    object->Release();
    return info;
}

}  // namespace uikeys

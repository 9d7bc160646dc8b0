#pragma once

// The batch runner: turns one batch text of the package into SETUPBAT.BAT
// (code-page line, "@echo off", one SET line per folder variable, the text),
// runs it with the command interpreter while the windows stay responsive,
// optionally captures its output into the running log, and removes its files.

#include "base/fr_core.h"

// text: narrow, code page 1252, CR LF or LF line ends. hidden: no console
// window, PAUSE lines removed. label: when given, "Running <label>..." and
// the batch's output go to the running log. True when the text was empty or
// the interpreter was started (the batch's exit code is not used).
bool RunBatch(const String& text, bool hidden, const char* label);

// cmd.exe in the 32-bit system folder, by its full path whatever %comspec%
// says (command.com in the Windows folder on 9x). UTF-16.
String CommandInterpreterPath();

// UTF-16 script to 8-bit text with its code-page line in front: UTF-8 and
// "@"<system>\chcp.com" 65001 >nul" on Windows 7 and later when the script
// is not pure ASCII, else code page 1252 and "... 1252 >nul". chcp is named
// by its full path in the 32-bit system folder.
String EncodeBatchScript(const String& wideScript);
String EncodeBatchScript(const String& wideScript, bool windows7OrLater);

// Drops the lines that are PAUSE (any case, an "@" and blanks allowed around
// it); every kept line is written back followed by CR LF.
String RemovePauseLines(const String& text);

// Appends a command-line addition ("/b1:" ...) to a batch text: CR LF first
// when the text is not empty and does not end with a line break.
void AppendBatchAddition(String& text, const String& addition);

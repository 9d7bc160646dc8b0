#pragma once

// The package's string table: S numbered texts in each of L languages, read at
// load and never changed afterwards. Lookups copy the text and replace the
// placeholders "<product>", "<description>" and "<os>" (letter case ignored).

#include "base/containers.h"
#include "base/string.h"

namespace pkg {

// The strings the uninstaller keeps, in the order they are written; -1 ends it.
extern const int kUninstallerStrings[];
// The caption's number in the uninstaller's string list.
constexpr int kUninstallerCaptionNumber = 999;

enum StringNumber : int {
    kStringDefaultTitle = 0,
    kStringCorruptPackage = 13,
    kStringErrorTitle = 21,
    kStringExcludedSystem = 61,
    kStringWrongBitness = 81,
    // The crash report's settings ride in the table, past the texts of the
    // pages, so that a package carries them without a settings field.
    kStringCrashContact = 200,   // named in the crash dialog
    kStringCrashAddress = 201,   // the report's "from"; empty: no "Inform Us"
    kStringCrashEndpoint = 202,  // where reports are posted; empty: never sent
    kStringCrashHeader = 203,    // header line sent with every report
};

class StringTable {
public:
    // Loading: the language names (wide), then each string's texts in
    // language order. Line breaks are normalised to CR LF here.
    void Reset(int languages, int strings);
    void SetLanguageName(int language, String&& name);
    void SetText(int number, int language, String&& text);

    int LanguageCount() const { return languages_; }
    int StringCount() const { return strings_; }
    const String& LanguageName(int language) const;
    // The first language named exactly "English", else 0.
    int EnglishIndex() const;

    // The stored text (no placeholders replaced); empty outside the table.
    const String& Raw(int number, int language) const;
    // Wide text with placeholders replaced; empty outside the table.
    String Get(int number, int language) const;
    // The same in the ANSI code page, unconvertible characters as "?".
    String GetAnsi(int number, int language) const;
    // For a control that underlines access keys: an "&" in a placeholder's
    // value is doubled, so a product named "R&D" is shown as it is and gives
    // the control no second key. The text's own "&" still marks its key.
    String GetCaption(int number, int language) const;

    // Placeholder values: wide and narrow (ANSI) forms.
    void SetProduct(const String& wide, const String& narrow);
    void SetDescription(const String& wide, const String& narrow);
    void SetSystemName(const String& wide, const String& narrow);
    void ReplacePlaceholders(String& wide) const;
    void ReplacePlaceholdersA(String& narrow) const;

private:
    int languages_ = 0;
    int strings_ = 0;
    Vector<String> names_;
    Vector<String> texts_;  // string-major: number * languages_ + language
    String productW_, productA_, descriptionW_, descriptionA_, systemW_, systemA_;
};

}  // namespace pkg

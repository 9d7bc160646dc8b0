#include "package/string_table.h"

namespace pkg {

// The loop in AppendUninstallerStrings stops at the first negative number, so -1 must stay last. A
// number the table does not have is still written, with an empty text.
const int kUninstallerStrings[] = {10, 15, 20, 30, 34, 35, 49, 53, 55, 56, 57, 58, 59,
                                   65, 67, 68, 69, 70, 71, 74, 79, 80, 99, 100, 101, -1};

namespace {

const String& EmptyString() {
    // Static, so that the references returned by Raw and LanguageName stay valid after the call.
    static const String empty;
    return empty;
}

const wchar16 kProductW[] = {'<', 'p', 'r', 'o', 'd', 'u', 'c', 't', '>', 0};
const wchar16 kDescriptionW[] = {'<', 'd', 'e', 's', 'c', 'r', 'i', 'p', 't', 'i', 'o', 'n', '>', 0};
const wchar16 kSystemW[] = {'<', 'o', 's', '>', 0};

}  // namespace

void StringTable::Reset(int languages, int strings) {
    // The counts become the bounds of every later index check, and their product, the size of
    // texts_, must fit an int. Placeholder values are left as they are.
    languages_ = languages;
    strings_ = strings;
    names_.Clear();
    texts_.Clear();
    names_.SetCount(languages);
    texts_.SetCount(languages * strings);
}

void StringTable::SetLanguageName(int language, String&& name) {
    if (language >= 0 && language < languages_) names_[language] = static_cast<String&&>(name);
}

void StringTable::SetText(int number, int language, String&& text) {
    // A position outside the table is ignored and leaves the caller's text unmoved.
    if (number < 0 || number >= strings_ || language < 0 || language >= languages_) return;
    // With 3 languages, string 2 in language 1 is at 2 * 3 + 1 = 7.
    String& slot = texts_[number * languages_ + language];
    slot = static_cast<String&&>(text);
    slot.NormalizeLineEndingsW();
}

const String& StringTable::LanguageName(int language) const {
    return language >= 0 && language < languages_ ? names_[language] : EmptyString();
}

int StringTable::EnglishIndex() const {
    const wchar16 english[] = {'E', 'n', 'g', 'l', 'i', 's', 'h', 0};
    for (int i = 0; i < languages_; ++i)
        if (names_[i].EqualsW(english)) return i;
    // Also returned for a table without languages, where lookups with index 0 give the empty
    // string.
    return 0;
}

const String& StringTable::Raw(int number, int language) const {
    if (number < 0 || number >= strings_ || language < 0 || language >= languages_) return EmptyString();
    return texts_[number * languages_ + language];
}

String StringTable::Get(int number, int language) const {
    String text(Raw(number, language));
    ReplacePlaceholders(text);
    return text;
}

String StringTable::GetCaption(int number, int language) const {
    const wchar16 amp[] = {'&', 0}, doubled[] = {'&', '&', 0};
    const String* values[] = {&productW_, &descriptionW_, &systemW_};
    const wchar16* names[] = {kProductW, kDescriptionW, kSystemW};
    String text(Raw(number, language));
    for (int i = 0; i < 3; ++i) {
        String value(*values[i]);
        value.ReplaceAllW(amp, doubled);
        text.ReplaceAllW(names[i], value.WStr(), kFindIgnoreCase);
    }
    return text;
}

String StringTable::GetAnsi(int number, int language) const {
    // Placeholders are replaced in the wide text before the conversion, so the wide values are
    // used here and not the narrow ones.
    String wide = Get(number, language);
    String narrow;
    wide.ToNarrow(narrow, -1, "?");
    return narrow;
}

void StringTable::SetProduct(const String& wide, const String& narrow) {
    productW_ = wide;
    productA_ = narrow;
}

void StringTable::SetDescription(const String& wide, const String& narrow) {
    descriptionW_ = wide;
    descriptionA_ = narrow;
}

void StringTable::SetSystemName(const String& wide, const String& narrow) {
    systemW_ = wide;
    systemA_ = narrow;
}

void StringTable::ReplacePlaceholders(String& wide) const {
    // The order matters when a value itself holds a placeholder: "<os>" inside the product name is
    // replaced by the last pass, but "<product>" inside the description stays, as its pass is
    // over.
    wide.ReplaceAllW(kProductW, productW_.WStr(), kFindIgnoreCase);
    wide.ReplaceAllW(kDescriptionW, descriptionW_.WStr(), kFindIgnoreCase);
    wide.ReplaceAllW(kSystemW, systemW_.WStr(), kFindIgnoreCase);
}

void StringTable::ReplacePlaceholdersA(String& narrow) const {
    narrow.ReplaceAll("<product>", productA_.CStr(), kFindIgnoreCase);
    narrow.ReplaceAll("<description>", descriptionA_.CStr(), kFindIgnoreCase);
    narrow.ReplaceAll("<os>", systemA_.CStr(), kFindIgnoreCase);
}

}  // namespace pkg

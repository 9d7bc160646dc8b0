#include "package/commandline.h"

#include "base/path.h"
#include "package/session.h"

const wchar16 kUsageProductNameRequired[] = WSTR("Product name required");
const wchar16 kUsageUnexpectedParameter[] = WSTR("Unexpected command line parameter:\r\n");
const wchar16 kUsageIllegalAtom[] = WSTR("Illegal command line atom:\r\n");
const wchar16 kUsageRelativeDirectory[] =
    WSTR("The installation directory must be a full path, such as C:\\Program Files\\Product:\r\n");

namespace {

// The first %s takes the message and the second the installer's file name, in the order
// UsageReportText passes them.
const wchar16 kUsageFormat[] = WSTR(
    "%s\r\n\r\nUsage:\r\n%s [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] [/d:\"dir\"] "
    "[/n:\"name\"] [/u:\"name\"] [/r:\"program\"]\r\n\r\n"
    "/a                  \tAutomatic mode.\r\n"
    "/d:\"dir\"        \tOverride installation directory.\r\n"
    "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
    "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
    "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
    "/n:\"name\"\tOverride product name.\r\n"
    "/u:\"name\"\tUninstall product by name.\r\n"
    "/r:\"program\"\tRun the specified program after a successful installation.");

const wchar16 kSpaces[] = WSTR(" \r\n\t");

bool IsSeparator(wchar16 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Batch1 to Batch3 must stay consecutive and in this order: ApplyAtom subtracts Batch1 to get an
// index into batchAdditions.
enum class Atom { Automatic, Dir, Name, Uninstall, RunAfter, Batch1, Batch2, Batch3, Minimized };

struct AtomRule {
    const wchar16* text;
    bool whole;  // the whole atom must equal text; otherwise text is a prefix
    Atom atom;
};

// Tried in this order; the first match decides.
const AtomRule kAtomRules[] = {
    {WSTR("A"), true, Atom::Automatic},
    {WSTR("D:"), false, Atom::Dir},
    {WSTR("N:"), false, Atom::Name},
    {WSTR("U"), false, Atom::Uninstall},
    {WSTR("R:\""), false, Atom::RunAfter},
    {WSTR("B1:\""), false, Atom::Batch1},
    {WSTR("B2:\""), false, Atom::Batch2},
    {WSTR("B3:\""), false, Atom::Batch3},
    {WSTR("MIN"), true, Atom::Minimized},
};

// Finds the rule of an atom (its prefix character already removed) and
// removes a matched prefix.
const AtomRule* MatchAtom(String& atom) {
    for (const AtomRule& rule : kAtomRules) {
        // A prefix match also strips the prefix, so atom is left holding the value. The run and
        // batch rules include the opening quote: B1:"dir" leaves dir", while D:"C:\X" keeps both
        // quotes for Unquote. A batch atom without that quote matches no rule.
        if (rule.whole ? atom.EqualsIW(rule.text) : atom.RemovePrefixIW(rule.text)) return &rule;
    }
    return nullptr;
}

// One pair of surrounding quotes goes, when the value both begins and ends
// with one.
void Unquote(String& value) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.WLen() >= 2 && value.AtW(0) == '"' && value.AtW(value.WLen() - 1) == '"') {
        value.EraseW(value.WLen() - 1, 1);
        value.EraseW(0, 1);
    }
}

// Without best-fit mapping: it would turn look-alike characters into quotes,
// slashes and other characters that mean something in a path or a batch.
String ToAnsi(const String& wide) {
    String narrow;
    wide.ToNarrow(narrow, -1, "?", kToNarrowNoBestFit);
    return narrow;
}

// The narrow form of a directory: plain when every character is ASCII,
// otherwise "|" followed by UTF-8.
String NarrowPathForm(const String& wide) { return path::WideToNarrow(wide, path::kNoCodePage); }

void RemoveTrailingQuote(String& wide) { wide.RemoveTrailingCharW('"'); }

// Stores one matched atom in the session. Each case assigns its fields outright, so a repeated
// atom replaces the earlier value, batches included.
void ApplyAtom(Atom atom, String& value, InstallSession& s) {
    switch (atom) {
        case Atom::Automatic: s.automaticMode = true; break;
        case Atom::Minimized: s.startMinimized = true; break;
        case Atom::Dir:
            Unquote(value);
            s.InstallDirW = value;
            s.InstallDirA = NarrowPathForm(value);
            break;
        case Atom::Name:
            Unquote(value);
            s.ProductNameW = value;
            s.ProductNameA = ToAnsi(value);
            break;
        case Atom::Uninstall:
            // Set before looking for a name, so /u alone selects uninstall mode and leaves
            // uninstallName as it was.
            s.uninstallMode = true;
            // "/u" or any longer word without a colon carries no name.
            if (value.RemovePrefixW(WSTR(":"))) {
                Unquote(value);
                s.uninstallName = ToAnsi(value);
            }
            break;
        case Atom::RunAfter:
            // The closing quote goes before back quotes become quotes, so that a quote made from a
            // back quote is not taken for the closing one.
            RemoveTrailingQuote(value);
            value.ReplaceCharW('`', '"');
            s.runAfterW = value;
            break;
        case Atom::Batch1:
        case Atom::Batch2:
        case Atom::Batch3: {
            String& batch = s.batchAdditions[int(atom) - int(Atom::Batch1)];
            batch = ToAnsi(value);
            batch.RemoveTrailingChar('"');
            batch.ReplaceChar('`', '"');
            // Each ~~ becomes a line break, so one atom can carry several batch lines: cd x~~dir
            // gives two.
            batch.ReplaceAll("~~", "\r\n");
            break;
        }
    }
}

}  // namespace

bool NextCommandLineAtom(String& args, String& atom) {
    // p points into args, so args must stay unchanged until the scan is over; the erase comes
    // last.
    const wchar16* p = args.WStr();
    int n = args.WLen(), i = 0;
    while (i < n && IsSeparator(p[i])) i++;
    atom.Clear();
    atom.AssignW(WSTR(""));
    if (i >= n) {
        args.Clear();
        return false;
    }
    // Separators end an atom only outside quotes: /d:"C:\My Dir" is one atom, but without the
    // quotes Dir would become an atom of its own and fail the prefix test in ParseCommandLine.
    while (i < n && !IsSeparator(p[i])) {
        if (p[i] != '"') {
            atom.AppendCharW(p[i++]);
            continue;
        }
        // A quoted part, kept with both quotes; "" inside stands for one quote.
        atom.AppendCharW(p[i++]);
        // An unclosed quote runs to the end of args. The pair test must precede the single-quote
        // test, or "" would close the part: "a ""b"" c" yields "a "b" c".
        while (i < n) {
            if (p[i] == '"' && i + 1 < n && p[i + 1] == '"') {
                atom.AppendCharW('"');
                i += 2;
            } else if (p[i] == '"') {
                atom.AppendCharW(p[i++]);
                break;
            } else {
                atom.AppendCharW(p[i++]);
            }
        }
    }
    while (i < n && IsSeparator(p[i])) i++;
    // The separators after the atom go too, so args starts at the next atom or is empty.
    args.EraseW(0, i);
    return true;
}

String CommandLineArguments(const wchar16* processCommandLine) {
    String args(processCommandLine ? processCommandLine : WSTR(""));
    String program;
    // Reading the path as an atom copes with quoted folders: "C:\My Dir\setup.exe" /a leaves /a.
    NextCommandLineAtom(args, program);
    args.TrimW(kSpaces);
    return args;
}

// Works on a copy of args. Atoms applied before a faulty one stay in the session when this returns
// false.
bool ParseCommandLine(const String& args, InstallSession& session, String& problem) {
    String rest = args, atom;
    // The count is tested first, so a twentieth atom is never split off or checked. A lone prefix
    // character uses up one of the 19.
    for (int count = 0; count < kMaxCommandLineAtoms && NextCommandLineAtom(rest, atom); count++) {
        // An atom that was found has at least one character, so index 0 exists.
        wchar16 prefix = atom.AtW(0);
        if (prefix != '/' && prefix != '-') {
            problem.ConcatW(kUsageUnexpectedParameter, atom);
            return false;
        }
        // MatchAtom alters value, so atom is kept whole for the error message.
        String value = atom.SubstrW(1);
        if (value.IsEmpty()) continue;  // a lone "/" or "-"
        const AtomRule* rule = MatchAtom(value);
        if (!rule) {
            problem.ConcatW(kUsageIllegalAtom, atom);
            return false;
        }
        ApplyAtom(rule->atom, value, session);
    }
    return true;
}

bool CheckCommandLineDirectory(const InstallSession& session, String& problem) {
    // A relative folder would be taken against the elevated installer's
    // current folder, and registered in a form no uninstall can run from.
    const String& dir = session.InstallDirW;
    if (dir.IsEmpty() || path::IsAbsoluteW(dir)) return true;
    problem.ConcatW(kUsageRelativeDirectory, dir);
    return false;
}

String UsageReportText(const wchar16* message, const wchar16* installerPath) {
    String path(installerPath ? installerPath : WSTR(""));
    // The last slash of either kind counts: in C:\dl\setup.exe it is at 5, so the name starts at
    // 6.
    int slash = path.FindAnyOfW(WSTR("\\/"), String::kToEnd, kFindBackward);
    String name = slash >= 0 ? path.SubstrW(slash + 1) : path;
    String text;
    text.FormatW(kUsageFormat, message, name.WStr());
    return text;
}

void ReportUsage(const wchar16* message, const wchar16* installerPath) {
    String text = UsageReportText(message, installerPath);
    FatalW(text.WStr());
}

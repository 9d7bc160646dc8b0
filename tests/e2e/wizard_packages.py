"""Interactive installers for the wizard scenarios: two languages whose texts
say which language they are in, a licence, a readme, every page setting by
its manifest key, and helpers that read pages back from the transcript."""

import manifests

LAYOUTS = ("plain", "side-picture", "header")

# Strings the scenarios look for, per language; placeholders stay in them so
# that their replacement is checked too.
ENGLISH = {"0": "Title <product>", "1": "Hello from <product>", "44": "Licence EN", "47": "Read the licence",
           "45": "I &accept", "46": "I &decline", "50": "Readme EN", "51": "Read me", "82": "Pick EN",
           "94": "Language EN", "89": "Menu EN", "88": "Folder EN", "90": "&Install", "43": "Done EN",
           "42": "Finished <product>", "95": "&Finish", "83": "Open program", "84": "Run command",
           "85": "Show log", "87": "Open document", "65": "Setup EN", "103": "Welcome EN", "98": "Cancelled EN",
           "75": "Password EN", "76": "Type it", "27": "Word:", "102": "Wrong password EN", "49": "Cancel EN",
           "48": "&Next EN", "52": "Browse EN", "54": "Installing EN", "39": "Copying EN"}
GERMAN = {k: v.replace("EN", "DE") for k, v in ENGLISH.items()}
GERMAN["0"] = "Titel <product>"


def write_installer(work, name="Wiz", layout="header", pages=None, flags=None, install=None, window=None,
                    strings=None, languages=("English", "Deutsch"), files=None, builtin_texts=False):
    """Builds work/NAME.exe; returns its path. pages/flags/install/window:
    extra manifest keys of those sections. builtin_texts: the builder's own
    tables instead of the marked English and German texts."""
    payload = work / f"{name}-payload"
    payload.mkdir(parents=True, exist_ok=True)
    (payload / "app.txt").write_text("app\n")
    (work / "licence.txt").write_text("Licence of <product>\r\nline two\r\n", encoding="cp1252")
    (work / "readme.txt").write_bytes(b"\xef\xbb\xbfReadme \xc3\xa4 of <product>\n")
    page_keys = {f"{p}_layout": layout for p in ("greeting", "language", "licence", "readme", "directory",
                                                 "start_menu", "progress", "summary")}
    page_keys.update({"licences": [str(work / "licence.txt")], "readmes": [str(work / "readme.txt")]})
    page_keys.update(pages or {})
    # The choose-directory page has scenarios of its own (test_choose_directory).
    all_flags = {"no_background_window": True, "progress_window": True, "start_menu_page": True,
                 "offer_log": True, "choose_directory_page": False}
    all_flags.update(flags or {})
    sections = {"install": {"automatic": "off", **(install or {})}, "pages": page_keys,
                "strings": {"languages": list(languages)}}
    if window:
        sections["window"] = window
    manifest = manifests.write_manifest(work / f"{name}.toml", payload, product=name, default_dir=f"C:\\{name}",
                                        flags=all_flags, sections=sections, files=files, log_strings=not builtin_texts)
    text = manifest.read_text(encoding="utf-8")
    for language, table in (("English", ENGLISH), ("Deutsch", GERMAN)):
        if language not in languages or builtin_texts:
            continue
        merged = dict(table, **(strings or {}).get(language, {}))
        text += f"[strings.{language}]\n" + "".join(f"{k} = {manifests.toml_string(v)}\n" for k, v in merged.items())
        text += "\n"
    manifest.write_text(text, encoding="utf-8")
    return manifests.build(manifest, work / f"{name}.exe")


def last_state(run, title):
    """The last recorded state of the page whose title holds title. States
    without controls (the page caught while being made or torn down) are
    passed over."""
    states = [w for w in run.windows() if title in w["title"] and w["controls"]]
    return states[-1] if states else None


def control(state, control_id):
    for c in state["controls"]:
        if c["id"] == control_id:
            return c
    return None

"""One walk of the wizard with the layout probe, for the display-scale and
the language-layout scenarios: an installer that shows every page, the plan
that records each page before answering it, and what is wrong with a
recorded layout."""

import manifests
from harness import IDNO, IDOK, on
from wizard_packages import write_installer

WALK_PAGES = ("language", "greeting", "password", "wrong password box", "licence", "readme",
              "choose directory", "start menu", "progress", "stop question box", "summary")


def intersects(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def layout_faults(name, probe, dpi):
    """What is wrong with one recorded layout, as readable lines."""
    if probe is None:
        return [f"{name}: the layout probe did not answer"]
    faults = []
    if probe["dpi"] != dpi:
        faults.append(f"{name}: the program runs at {probe['dpi']} DPI, not {dpi}")
    work = probe["work_area"]
    windows = [(name, probe["rect"])]
    if probe["owner"]:
        windows.append((f"{name}: owner {probe['owner']['class']}", probe["owner"]["rect"]))
    for label, r in windows:
        if r[0] < work[0] or r[1] < work[1] or r[2] > work[2] or r[3] > work[3]:
            faults.append(f"{label}: window {r} leaves the work area {work}")
    shown = [c for c in probe["controls"] if c["visible"]]
    for c in shown:
        label = f"{name}: {c['class']} {c['id']} {c['text'][:30]!r}"
        x0, y0, x1, y1 = c["rect"]
        pw, ph = c["parent_client"]
        if x0 < 0 or y0 < 0 or x1 > pw or y1 > ph:
            faults.append(f"{label} at {c['rect']} leaves its parent's client area {pw}x{ph}")
        need, room = c["need"], c["client"]
        if (need[0] >= 0 and need[0] > room[0]) or (need[1] >= 0 and need[1] > room[1]):
            faults.append(f"{label} needs {need[0]}x{need[1]}, has {room[0]}x{room[1]}")
    behind = ("picture", "group")
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            if a["parent"] == b["parent"] and a["kind"] not in behind and b["kind"] not in behind and \
                    intersects(a["rect"], b["rect"]):
                faults.append(f"{name}: {a['class']} {a['id']} {a['rect']} overlaps {b['class']} {b['id']} {b['rect']}")
    return faults


def recorded_layouts(run):
    """{name: probe} of the run's layout events (the last of each name)."""
    return {e["name"]: e["probe"] for e in run.transcript if e["event"] == "layout"}


def shown(text, product):
    """The start of a string-table text as a window shows it, up to its
    first other placeholder or line break."""
    return text.replace("<product>", product).split("<")[0].split("%")[0].split("\n")[0]


def walk_plan(layout, texts, product, language=None):
    """Every page of one layout in the texts of one table, each recorded
    before it is answered; the password is first mistyped and the progress
    window's Cancel is answered No, for their boxes. language: the entry
    picked on the language page (the page then shows in it), else the
    preselected one."""
    first = on(has_id=1017, times=1)
    if language:
        first.pick(1017, "\t" + language).wait(200)
    return [
        first.layout("language").click(1001),
        on(text=shown(texts["1"], product), times=1).layout("greeting").click(1001 if layout != "plain" else IDOK),
        on(has_id=1019, times=1).layout("password").type(1019, "wrong").click(1001),
        on(text=shown(texts["102"], product), times=1).layout("wrong password box").click(IDOK),
        on(has_id=1019).type(1019, "Secret").click(1001),
        on(has_id=1005, text="Licence of", times=1).layout("licence").click(1001),
        on(has_id=1005, text="Readme", times=1).layout("readme").click(1001),
        on(has_id=1036, times=1).wait(300).layout("choose directory").click(1001),
        on(has_id=1015, times=1).layout("start menu").click(1001),
        on(has_id=1007, times=1).wait(300).layout("progress").click(1003),
        on(text=shown(texts["28"], product), times=1).layout("stop question box").click(IDNO),
        on(has_id=1027, times=1).layout("summary").click(1001),
    ]


def walk(prefix, work, name, layout, desktop, language="English"):
    """Builds NAME (English and a second language, every page on, glyphs in the
    header layout, the background window) and walks it in language;
    returns {"LAYOUT PAGE": probe}. Raises AssertionError when the walk
    does not end or a page is never reached."""
    exe = write_installer(work, name=name, layout=layout, builtin_texts=True,
                          languages=("English", "Deutsch" if language == "English" else language),
                          flags={"no_background_window": False, "choose_directory_page": True,
                                 "button_glyphs": layout == "header"},
                          install={"password": "Secret"},
                          pages={"greeting_link": "https://example.com/",
                                 "finish_program": "%InstallDir%\\app.txt",
                                 "finish_document": "%InstallDir%\\app.txt",
                                 "finish_command": "cmd.exe /c rem"},
                          window={"minimum_step_time": 1500, "title_position": "top-centre",
                                  "copyright_text": "(c) Keelhold Examples", "copyright_position": "bottom-right"})
    texts = manifests.string_tables(exe)[language]
    plan = walk_plan(layout, texts, name, None if language == "English" else language)
    run = prefix.run(str(exe), "", plan=plan, timeout=120, desktop=desktop)
    label = f"{language}, {layout}"
    if run.exit_code != 1:
        raise AssertionError(f"{label}: the walk ended with {run.exit_code}\n{run.dump()}")
    layouts = recorded_layouts(run)
    missing = [p for p in WALK_PAGES if p not in layouts]
    if missing:
        raise AssertionError(f"{label}: pages never reached: {missing}\n{run.dump()}")
    # The pages are owned by the background window, which the probe records with them.
    if layouts["language"]["owner"]["class"] != "SEA Window Class":
        raise AssertionError(f"{label}: the language page's owner is {layouts['language']['owner']}")
    return {f"{layout} {page}": probe for page, probe in layouts.items()}

"""Every page in every built-in language: each language's own table walked
through the three layouts on a 96-DPI display, and the languages with the
longest texts also at 144 DPI, with the display-scale scenario's walk and
checks (the program measures each control's text with its own font: it
fits its rectangle, no control leaves its parent or overlaps a sibling).
English, the texts the others are measured against, is that scenario's."""

import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import manifests
from harness import ALL_ARCHS, ARCHS, Prefix
from layout_walk import layout_faults, walk
from wizard_packages import LAYOUTS

DESKTOPS = {96: "1024x768", 144: "1920x1080"}

# Language: the scales it is walked at; 144 too for those whose texts came
# nearest their boxes (font sizes do not grow exactly with the scale).
LANGUAGES = (
    ("Deutsch", (96, 144)), ("français", (96, 144)), ("español", (96,)), ("italiano", (96,)), ("português", (96,)),
    ("português (Portugal)", (96,)), ("Nederlands", (96,)), ("polski", (96, 144)), ("čeština", (96,)),
    ("magyar", (96,)), ("română", (96,)), ("svenska", (96,)), ("dansk", (96,)), ("norsk bokmål", (96,)),
    ("suomi", (96,)), ("Türkçe", (96,)), ("Ελληνικά", (96,)), ("русский", (96, 144)), ("українська", (96,)),
    ("日本語", (96,)), ("한국어", (96,)), ("中文 (简体)", (96,)), ("中文 (繁體)", (96,)), ("Indonesia", (96,)),
    ("Tiếng Việt", (96,)),
)

# Prefixes walking side by side: a walk mostly waits for the program's pages.
WORKERS = 3


def own_walks(arch):
    """(walk number, language, DPI) of the rows arch walks: each prefix's
    CTest entry takes every other row (the same 32-bit runtime in both), so
    the two halves run side by side. Ordered by DPI: a prefix changes scale
    at most once."""
    rows = [(dpi, name) for i, (name, scales) in enumerate(LANGUAGES) if ALL_ARCHS[i % 2] == arch for dpi in scales]
    return [(k, name, dpi) for k, (dpi, name) in enumerate(sorted(rows, key=lambda r: r[0]))]


def walk_group(arch, group):
    """Walks each (walk number, language, DPI) of group through every layout
    in one prefix; returns the faults, walks that did not end included."""
    faults = []
    with tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
        prefix.link_cjk_font()
        scale = group[0][2]
        prefix.set_dpi(scale)
        for number, language, dpi in group:
            if dpi != scale:
                prefix.set_dpi(dpi)
                scale = dpi
            for layout in LAYOUTS:
                try:
                    # A product of its own per walk: no walk meets an earlier installation.
                    layouts = walk(prefix, Path(tmp), f"Lang{layout.replace('-', '')}{number:02d}", layout,
                                   DESKTOPS[dpi], language)
                except AssertionError as e:
                    faults.append(f"{language} at {dpi} DPI: {e}")
                    continue
                faults += [f"{language} at {dpi} DPI, {f}" for name, probe in layouts.items()
                           for f in layout_faults(name, probe, dpi)]
    return faults


class EveryPageInEveryLanguage(unittest.TestCase):
    def test_the_table_names_every_builtin_language(self):
        others = [name for name in manifests.builtin_languages() if name != "English"]
        self.assertEqual(sorted(name for name, _ in LANGUAGES), sorted(others))

    def test_nothing_clipped_or_overlapping_in_any_language(self):
        groups = [(arch, own_walks(arch)[k::WORKERS]) for arch in ARCHS for k in range(WORKERS)]
        with ThreadPoolExecutor(WORKERS) as pool:
            found = pool.map(lambda job: walk_group(*job), [g for g in groups if g[1]])
            faults = [f for group_faults in found for f in group_faults]
        self.assertEqual(faults, [], "\n".join(faults))


if __name__ == "__main__":
    unittest.main()

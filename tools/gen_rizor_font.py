#!/usr/bin/python3
"""Writes resources/fonts/Rizor.ttf, the game's caption face.

The glyphs come from DejaVu Sans Bold (fonts-dejavu-core), cut down to the
characters the game's texts use (Latin, digits, punctuation) and renamed.

    /usr/bin/python3 tools/gen_rizor_font.py [--source PATH] [--out PATH]
"""
import argparse
import os

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Printable ASCII, Latin-1, Latin Extended-A and the common typographic marks.
CODEPOINTS = (list(range(0x20, 0x7F)) + list(range(0xA0, 0x180)) +
              [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122])


def load_subset(source):
    """The source face cut down to CODEPOINTS, with its kerning kept."""
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.hinting = False
    options.legacy_kern = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODEPOINTS)
    subsetter.subset(font)
    return font


def rename(font, family):
    for record in font["name"].names:
        if record.nameID in (1, 4):
            record.string = family + (" Bold" if record.nameID == 4 else "")
        elif record.nameID == 6:
            record.string = family + "-Bold"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--out", default=os.path.join(ROOT, "resources", "fonts", "Rizor.ttf"))
    args = parser.parse_args()
    font = load_subset(args.source)
    rename(font, "Rizor")
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    font.save(args.out)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the game's caption face and the compact-glyph test faces.

resources/fonts/Rizor.ttf: the glyphs of DejaVu Sans Bold (fonts-dejavu-core)
that the game's texts use (Latin, digits, punctuation), stored as compact
glyph programs: the head table says glyph data format 0x4654, the global
parameters are in the FTFH table and the programs in FTFG, found through the
ordinary loca table. Accented letters are references to their base letter
and accent, as in the source font.

tests/data/text/rizor-plain.ttf: the same glyphs as ordinary TrueType (what
the compact face must look like).

tests/data/text/ftf-fixture.ttf: a small face whose decoded points can be
worked out by hand (a square, anchored points, a reference with a transform
and edits, an override byte, an empty glyph and a glyph referring to itself).

tests/data/text/ftf-scale-loop.ttf: a glyph referring to itself with the
largest factors, whose combined transform must not overflow.

tests/data/text/thousand-plain.ttf and thousand-compact.ttf: a face of 1000
units per em and its compact form, scaled to 1024 units per em (the module
reads only powers of two; the generator scales any other face first).

    /usr/bin/python3 tools/gen_rizor_font.py
"""
import sys
import os
import struct

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem
from fontTools.ttLib.sfnt import SFNTWriter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FORMAT_FTF = 0x4654

# Printable ASCII, Latin-1, Latin Extended-A and the common typographic marks.
CODEPOINTS = (list(range(0x20, 0x7F)) + list(range(0xA0, 0x180)) +
              [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122])

# Item headers and component masks of a glyph program.
PART = 0x80
MORE = 0x40
MASK_XX, MASK_YX, MASK_XY, MASK_YY, MASK_DX, MASK_DY, MASK_S, MASK_EDITS = (1 << i for i in range(8))
END_CONTOUR = 0x80


def value(v, size):
    """A signed value of 1 or 2 bytes, big-endian."""
    if size == 1:
        assert -128 <= v <= 127, v
        return struct.pack(">b", v)
    assert -32768 <= v <= 32767, v
    return struct.pack(">h", v)


def part_item(points, flags, coord_size, anchors=(), anchor_flags=(), anchor_index=()):
    """A part: anchors first (absolute), then drawn points (relative to
    their anchor when there are anchors)."""
    out = bytearray([PART, len(anchors)]) + struct.pack(">H", len(points))
    for x, y in list(anchors) + list(points):
        out += value(x, coord_size) + value(y, coord_size)
    out += bytes(anchor_flags) + bytes(flags)
    if anchors and points:
        out += bytes(anchor_index)
    return out


def component_item(glyph_index, coord_size, transform_size, dx=0, dy=0, transform=None, scale=None,
                   edits=b""):
    """A reference to another glyph; transform is (xx, yx, xy, yy) in 1/64."""
    index_bytes = glyph_index.to_bytes(2, "big")
    mask = 0
    values = b""
    if transform:
        identity = (64, 0, 0, 64)
        for bit, v, default in zip((MASK_XX, MASK_YX, MASK_XY, MASK_YY), transform, identity):
            if v != default:
                mask |= bit
                values += value(v, transform_size)
    if dx:
        mask |= MASK_DX
        values += value(dx, coord_size)
    if dy:
        mask |= MASK_DY
        values += value(dy, coord_size)
    if scale is not None:
        mask |= MASK_S
        values += value(scale, transform_size)
    if edits:
        mask |= MASK_EDITS
    return bytearray([len(index_bytes)]) + index_bytes + bytes([mask]) + values + edits


def program(items):
    """Joins items, marking every one but the last as followed by another."""
    out = bytearray()
    for i, item in enumerate(items):
        item = bytearray(item)
        if i + 1 < len(items):
            item[0] |= MORE
        out += item
    return bytes(out)


def ftfh(glyph_count, units_per_em, value_sizes, snaps, first_ppem, x_offset=0, y_offset=0, overrides=None):
    if units_per_em <= 0 or units_per_em & (units_per_em - 1):
        raise SystemExit("gen_rizor_font: %d units per em is not a power of two; the compact glyph module reads "
                         "only faces of 2^n units per em (scale the face first)" % units_per_em)
    shift = units_per_em.bit_length() - 1
    out = struct.pack(">IIHBBhhBB", 0x00010000, glyph_count, units_per_em, shift, value_sizes, x_offset, y_offset,
                      first_ppem, first_ppem + len(snaps) - 1)
    out += bytes(snaps)
    if overrides:
        first, data = overrides
        out += struct.pack(">II", len(data), first) + bytes(data)
    else:
        out += struct.pack(">I", 0)
    return out


# A fixed creation and modification time (seconds since 1904), so that the
# generated files are the same on every run.
TIMESTAMP = 3_800_000_000


def fix_timestamp(font):
    font.recalcTimestamp = False
    font["head"].created = TIMESTAMP
    font["head"].modified = TIMESTAMP


def write_compact(base, programs, header, path):
    """Writes base's tables with the glyph outlines replaced by programs."""
    base.recalcBBoxes = False
    fix_timestamp(base)
    head = base["head"]
    head.glyphDataFormat = FORMAT_FTF
    head.indexToLocFormat = 1
    tables = {}
    # hmtx first: compiling it sets the metric count that hhea stores.
    tags = sorted((t for t in base.keys() if t not in ("GlyphOrder", "glyf", "loca", "gasp", "GDEF", "GPOS", "GSUB",
                                                         "DSIG", "FFTM")), key=lambda t: t != "hmtx")
    for tag in tags:
        tables[tag] = base[tag].compile(base)
    offsets = [0]
    for p in programs:
        offsets.append(offsets[-1] + len(p))
    tables["loca"] = b"".join(struct.pack(">I", o) for o in offsets)
    tables["FTFG"] = b"".join(programs)
    tables["FTFH"] = header
    # A token glyf table, so that FreeType treats the face as an outline face.
    tables["glyf"] = bytes(4)
    with open(path, "wb") as f:
        writer = SFNTWriter(f, len(tables), sfntVersion="\x00\x01\x00\x00")
        for tag in sorted(tables):
            writer[tag] = tables[tag]
        writer.close()


def load_subset(source):
    """The source face cut down to CODEPOINTS, kerning kept, hinting dropped."""
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.hinting = False
    options.legacy_kern = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODEPOINTS)
    subsetter.subset(font)
    for record in font["name"].names:
        if record.nameID in (1, 4):
            record.string = "Rizor" + (" Bold" if record.nameID == 4 else "")
        elif record.nameID == 6:
            record.string = "Rizor-Bold"
    return font


def glyph_program(font, name):
    glyf = font["glyf"]
    glyph = glyf[name]
    order = font.getGlyphOrder()
    if glyph.numberOfContours == 0:
        return b""
    if glyph.isComposite() and all(c.flags & 0x0002 for c in glyph.components):
        items = []
        for c in glyph.components:
            transform = None
            if hasattr(c, "transform"):
                (xx, yx), (xy, yy) = c.transform
                transform = tuple(int(round(v * 64)) for v in (xx, yx, xy, yy))
            items.append(component_item(order.index(c.glyphName), 2, 2, dx=c.x, dy=c.y, transform=transform))
        return program(items)
    coords, ends, flags = glyph.getCoordinates(glyf)
    ends = set(ends)
    point_flags = [(flags[i] & 1) | (END_CONTOUR if i in ends else 0) for i in range(len(coords))]
    return program([part_item([(int(x), int(y)) for x, y in coords], point_flags, 2)])


def write_compact_face(font, path):
    """Writes an ordinary TrueType face as a compact one. The module reads
    only faces of 2^n units per em: any other (1000 in FreeSans and Noto
    Sans) is first scaled to the next power of two, outlines, metrics and
    kerning alike."""
    units = font["head"].unitsPerEm
    if units & (units - 1):
        scale_upem(font, 1 << units.bit_length())
    order = font.getGlyphOrder()
    programs = [glyph_program(font, name) for name in order]
    header = ftfh(len(order), font["head"].unitsPerEm, 0x22, [0x00], 8)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_compact(font, programs, header, path)


def write_rizor(out_compact, out_plain):
    font = load_subset(SOURCE)
    os.makedirs(os.path.dirname(out_plain), exist_ok=True)
    fix_timestamp(font)
    font.save(out_plain)
    write_compact_face(TTFont(out_plain), out_compact)


def write_thousand_units(out_plain, out_compact):
    """A face of 1000 units per em (a square ring 'H' and a bar '-' with a
    kerning-free advance), as ordinary TrueType and as a compact face. Its
    coordinates are multiples of 125, so the scaling to 1024 units is exact
    and both must draw the same pixels."""
    names = [".notdef", "H", "hyphen"]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({ord("H"): "H", ord("-"): "hyphen"})
    ring = TTGlyphPen(None)
    for contour in ([(125, 0), (125, 750), (875, 750), (875, 0)], [(250, 125), (750, 125), (750, 625), (250, 625)]):
        ring.moveTo(contour[0])
        for point in contour[1:]:
            ring.lineTo(point)
        ring.closePath()
    bar = TTGlyphPen(None)
    bar.moveTo((125, 250))
    bar.lineTo((125, 375))
    bar.lineTo((625, 375))
    bar.lineTo((625, 250))
    bar.closePath()
    builder.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "H": ring.glyph(), "hyphen": bar.glyph()})
    builder.setupHorizontalMetrics({".notdef": (500, 0), "H": (1000, 125), "hyphen": (750, 125)})
    builder.setupHorizontalHeader(ascent=875, descent=-125)
    builder.setupNameTable({"familyName": "Thousand", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=875, sTypoDescender=-125, usWinAscent=875, usWinDescent=125)
    builder.setupPost()
    fix_timestamp(builder.font)
    builder.save(out_plain)
    write_compact_face(TTFont(out_plain), out_compact)


def fixture_programs():
    """The fixture's glyphs; units per em 64, one-byte values, x offset 1."""
    square = program([part_item([(8, 0), (8, 32), (40, 32), (40, 0)], [1, 1, 1, 1 | END_CONTOUR], 1)])
    # Two anchors (y snapping allowed on the first) and three drawn points
    # relative to them.
    anchored_part = part_item([(-10, 0), (0, 0), (10, 0)], [1, 1, 1 | END_CONTOUR], 1,
                              anchors=[(16, 0), (16, 40)], anchor_flags=[3, 1], anchor_index=[0, 1, 0])
    anchored = program([anchored_part])
    # The anchored glyph at half scale, moved right by 24, with one edit on
    # its part: reversed, moved right by 4, drawn point 2 moved right by 3 and
    # point 4 made off-curve; then the square, hidden by an edit of scale 0.
    edits = bytes([0x00, (4 << 5) | 0x10 | 2]) + value(4, 1) + bytes([0x90 | 2]) + value(3, 1) + bytes([0x44])
    hide = bytes([0x00, (6 << 5) | 0]) + value(0, 1)
    reference = program([component_item(2, 1, 1, dx=24, scale=32, edits=edits),
                         component_item(1, 1, 1, edits=hide)])
    override = program([anchored_part])
    loop = program([component_item(6, 1, 1, dx=1)])
    # .notdef, S, A, R, O, E (empty), L (refers to itself)
    return [b"", square, anchored, reference, override, b"", loop]


def write_fixture(path):
    names = [".notdef", "S", "A", "R", "O", "E", "L"]
    header = ftfh(len(names), 64, 0x11, [0x80, 0x40, 0x35, 0x2E, 0x00], 8, x_offset=1, overrides=(4, [0x80 | 20]))
    write_small_face(path, names, fixture_programs(), header)


def write_scale_loop(path):
    """A face whose glyph D refers to itself with the largest two-byte factors
    (512x per step): the chain must saturate, then fail at the depth limit."""
    names = [".notdef", "S", "D"]
    square = program([part_item([(8, 0), (8, 32), (40, 32), (40, 0)], [1, 1, 1, 1 | END_CONTOUR], 2)])
    loop = program([component_item(2, 2, 2, dx=300, transform=(32767, 0, 0, 32767), scale=32767)])
    write_small_face(path, names, [b"", square, loop], ftfh(len(names), 64, 0x22, [0x00], 8))


def write_small_face(path, names, programs, header):
    builder = FontBuilder(64, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({ord(n): n for n in names[1:]})
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({n: empty for n in names})
    builder.setupHorizontalMetrics({n: (64, 0) for n in names})
    builder.setupHorizontalHeader(ascent=64, descent=0)
    builder.setupNameTable({"familyName": "FtfFixture", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=64, sTypoDescender=0, usWinAscent=64, usWinDescent=0)
    builder.setupPost()
    write_compact(builder.font, programs, header, path)


def main():
    write_rizor(os.path.join(ROOT, "resources", "fonts", "Rizor.ttf"),
                os.path.join(ROOT, "tests", "data", "text", "rizor-plain.ttf"))
    write_fixture(os.path.join(ROOT, "tests", "data", "text", "ftf-fixture.ttf"))
    write_scale_loop(os.path.join(ROOT, "tests", "data", "text", "ftf-scale-loop.ttf"))
    write_thousand_units(os.path.join(ROOT, "tests", "data", "text", "thousand-plain.ttf"),
                         os.path.join(ROOT, "tests", "data", "text", "thousand-compact.ttf"))


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()

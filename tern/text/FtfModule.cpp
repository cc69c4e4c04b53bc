/*
 * Decodes compact glyph programs into FreeType outlines. attachFace runs the face hook, which
 * parses FTFH into a FaceState hung on face->generic and loads the FTFG programs. loadGlyph then
 * finds a program through loca, decodes it recursively into Parts in em units, scales and snaps
 * them to 26.6 pixels in a GlyphLoader, and copies the result into the slot. registerModule has to
 * come before attachFace, and attachFace before loadGlyph, or the face gets FreeType's ordinary
 * loading. The slot's outline shares arrays held in FaceState, so the next load on that face
 * overwrites them.
 */
#include "tern/text/FtfModule.h"

#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace tern::ftf {

namespace {

constexpr FT_ULong kTagFTFH = FT_MAKE_TAG('F', 'T', 'F', 'H');
constexpr FT_ULong kTagFTFG = FT_MAKE_TAG('F', 'T', 'F', 'G');
constexpr FT_UShort kFormatCompact = 0x4654;
constexpr FT_Long kCompactFaceFlag = static_cast<FT_Long>(1UL << 31);
constexpr FT_Error kStreamError = 0x55; // FreeType's Invalid_Stream_Operation
constexpr FT_Error kInvalidTable = 0x08;
constexpr FT_Error kArrayTooLarge = 0x0A;
constexpr FT_Error kOutOfMemory = 0x40;
// Bounds on one glyph's decoding: FreeType's outline limit, and the number
// of references followed (fan-out times depth).
constexpr size_t kMaxPoints = 32767;
// Counted over one whole glyph load, because depth alone doesn't bound the work: ten references
// per level would multiply to 10^16 over sixteen levels.
constexpr int kMaxReferences = 4096;

// FreeType's plain module record (class, library, memory): the instance
// size the module class declares.
struct PlainModuleRecord {
    // FT_ModuleRec is opaque to clients, so its leading pointers are mirrored here in FreeType's
    // order. FreeType allocates module_size bytes per module and fills these in; interfaceOf reads
    // clazz back.
    void* clazz;
    void* library;
    void* memory;
};

// An affine transform in 1/64 units (64 is 1.0); dx, dy in em units x 64.
struct Transform {
    // s is kept apart from the matrix: it scales the drawn offsets of anchored parts, and a part
    // whose combined s is 0 isn't drawn. A factor of 32 means 0.5; an offset of 10 em units is
    // held as 640.
    FT_Long xx = 64, yx = 0, xy = 0, yy = 64, dx = 0, dy = 0, s = 64;
};

// Bounds of a combined transform: factors up to 16384 and offsets up to 2^24
// em units, far past any real glyph. Chains of large factors saturate here
// instead of overflowing, which keeps every later product within 64 bits.
constexpr FT_Long kFactorLimit = FT_Long(1) << 20;
constexpr FT_Long kOffsetLimit = FT_Long(1) << 30;

FT_Long clampTo(FT_Long v, FT_Long limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// T x L: the 2x2 product, T's offset plus T applied to L's, scales multiplied.
Transform combine(const Transform& t, const Transform& l)
{
    // The >> 6 removes the extra 64 that a product of two 1/64 values carries: xx of 128 (2.0)
    // times 32 (0.5) is 4096, and 4096 >> 6 is 64 (1.0). With t.xx at 128, an inner dx of 640
    // becomes 1280, so L acts first and T after it.
    Transform c;
    c.s = clampTo((t.s * l.s) >> 6, kFactorLimit);
    c.xx = clampTo((t.xx * l.xx + t.xy * l.yx) >> 6, kFactorLimit);
    c.xy = clampTo((t.xx * l.xy + t.xy * l.yy) >> 6, kFactorLimit);
    c.yx = clampTo((t.yx * l.xx + t.yy * l.yx) >> 6, kFactorLimit);
    c.yy = clampTo((t.yx * l.xy + t.yy * l.yy) >> 6, kFactorLimit);
    c.dx = clampTo(t.dx + ((t.xx * l.dx + t.xy * l.dy) >> 6), kOffsetLimit);
    c.dy = clampTo(t.dy + ((t.yx * l.dx + t.yy * l.dy) >> 6), kOffsetLimit);
    return c;
}

// A contour group: anchors (absolute) first, then drawn points.
struct Part {
    // When a part has anchors, its drawn points are offsets from the anchors that anchorIndex
    // names; without anchors they are positions themselves. points and flags must stay anchors +
    // drawn long, and anchorIndex either empty or drawn long, since later steps index them
    // together.
    int anchors = 0;
    int drawn = 0;
    std::vector<FT_Vector> points;    // anchors + drawn
    // On an anchor, bits 0 and 1 allow snapping in x and y. On a drawn point they are the curve
    // tag, and bit 7 ends a contour.
    std::vector<FT_Byte> flags;       // anchors + drawn
    std::vector<FT_Byte> anchorIndex; // one per drawn point, when there are anchors
    // Applied only when ftf_read_simple_glyph scales the part; until then points hold raw em
    // units, and edits work in those units.
    Transform transform;
    bool reverse = false;
};

// The loca lookup handed to the face hook: glyph index -> program offset and
// length in the glyph table, clamped to the table's length.
struct LocaLookup {
    FT_Face face = nullptr;
    // Set before loca is read, so a missing or unreadable table is tried once and then gives
    // length 0 for every glyph.
    bool loaded = false;
    bool longFormat = false;
    std::vector<FT_Byte> table;
    FT_ULong glyphTableLength = 0;

    void lookup(FT_UInt glyph, FT_ULong& offset, FT_ULong& length)
    {
        offset = length = 0;
        if (!loaded) {
            loaded = true;
            auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
            longFormat = head && head->Index_To_Loc_Format != 0;
            FT_ULong size = 0;
            if (FT_Load_Sfnt_Table(face, TTAG_loca, 0, nullptr, &size) == 0 && size > 0) {
                table.resize(size);
                if (FT_Load_Sfnt_Table(face, TTAG_loca, 0, table.data(), &size) != 0) table.clear();
            }
        }
        const size_t entry = longFormat ? 4 : 2;
        // A glyph's range needs its own entry and the next: with short entries, glyph 3 needs (3 +
        // 2) * 2 = 10 bytes of table.
        if ((static_cast<size_t>(glyph) + 2) * entry > table.size()) return;
        auto read = [&](size_t i) -> FT_ULong {
            const FT_Byte* p = &table[i * entry];
            // Short entries hold half the byte offset, so 0x0123 is read as 291 * 2 = 582.
            return longFormat ? (FT_ULong(p[0]) << 24 | FT_ULong(p[1]) << 16 | FT_ULong(p[2]) << 8 | p[3])
                              : (FT_ULong(p[0]) << 8 | p[1]) * 2;
        };
        const FT_ULong start = read(glyph);
        FT_ULong end = read(glyph + 1);
        if (start >= glyphTableLength) return;
        end = std::min(end, glyphTableLength);
        if (end <= start) return;
        offset = start;
        length = end - start;
    }
};

struct GlyphLoader;

// What the face hook keeps for a compact face (the face's generic data).
struct FaceState {
    FT_Library library = nullptr;
    LocaLookup loca;
    FT_ULong glyphCount = 0;
    FT_UInt unitsPerEm = 0;
    int shift = 0;
    int transformSize = 2;
    int coordSize = 2;
    FT_Short xOffset = 0;
    FT_Short yOffset = 0;
    FT_Byte firstPpem = 0;
    FT_Byte lastPpem = 0;
    std::vector<FT_Byte> snaps;
    FT_ULong firstOverride = 0;
    FT_ULong lastOverride = 0;
    std::vector<FT_Byte> overrides;
    std::vector<FT_Byte> glyphTable;
    // The face's glyph-reading functions.
    FT_Error (*accessGlyphFrame)(GlyphLoader*) = nullptr;
    void (*forgetGlyphFrame)(GlyphLoader*) = nullptr;
    FT_Error (*readGlyphHeader)(GlyphLoader*) = nullptr;
    FT_Error (*readSimpleGlyph)(GlyphLoader*) = nullptr;
    FT_Error (*readCompositeGlyph)(GlyphLoader*) = nullptr;
    // The slot's outline storage for the last glyph loaded.
    FT_Outline outline{};
    // True while outline owns arrays; its counts are then the capacity, not the last glyph's size.
    bool hasOutline = false;
};

// One glyph load: what the hooks and readers work on.
struct GlyphLoader {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    FT_GlyphSlot slot = nullptr;
    FT_Int32 loadFlags = 0;
    FT_UInt glyphIndex = 0;
    const FT_Byte* glyphTable = nullptr; // set by the glyph-load hook
    FT_ULong glyphTableLength = 0;
    FT_Short contours = 0;
    FT_BBox bbox{};
    FT_Pos originY = 0;
    std::vector<FT_Vector> points; // 26.6 pixels, y measured down from the origin
    std::vector<char> tags;
    std::vector<short> contourEnds;
    FT_Vector phantoms[4]{};
};

// The cast holds only if ftf_face_init filled the generic data, a field that any client of the
// face can use; loadGlyph tests isCompactFace first.
FaceState* stateOf(FT_Face face) { return static_cast<FaceState*>(face->generic.data); }

// A bounded cursor over a program.
struct Reader {
    const FT_Byte* p;
    const FT_Byte* end;
    // byte and value don't check the end themselves, so a has call for the bytes must come before
    // each read.
    bool has(size_t n) const { return static_cast<size_t>(end - p) >= n; }
    FT_Byte byte() { return *p++; }
    FT_Long value(int size)
    {
        if (size == 1) return static_cast<signed char>(*p++);
        // Big-endian, and signed through the int16_t cast: bytes FF C0 give -64.
        const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
        p += 2;
        return v;
    }
};

// One budget is passed by reference through the whole recursion, so nested references don't start
// with a fresh allowance.
struct DecodeBudget {
    size_t points = 0;
    int references = 0;
};

// Reads the transform values a mask selects (bits 0-6) into l.
bool readTransform(Reader& r, const FaceState& st, FT_Byte mask, Transform& l)
{
    // Values follow in mask bit order, lowest first: mask 0x11 reads xx in transformSize bytes,
    // then dx in coordSize bytes. Fields not selected keep the identity.
    FT_Long* fields[7] = {&l.xx, &l.yx, &l.xy, &l.yy, &l.dx, &l.dy, &l.s};
    for (int bit = 0; bit < 7; ++bit) {
        if (!(mask & (1 << bit))) continue;
        const int size = (bit == 4 || bit == 5) ? st.coordSize : st.transformSize;
        if (!r.has(static_cast<size_t>(size))) return false;
        *fields[bit] = r.value(size);
    }
    l.dx *= 64;
    l.dy *= 64;
    return true;
}

// One point edit on a part (skipped when the part or the point is missing).
void applyPointEdit(Part* part, FT_Byte e, unsigned index, FT_Long x, FT_Long y)
{
    if (!part) return;
    const unsigned total = static_cast<unsigned>(part->anchors + part->drawn);
    const bool drawnPoint = index >= static_cast<unsigned>(part->anchors) && index < total;
    switch (e >> 6) {
    case 0: {
        if (!drawnPoint) return;
        // Collapses a point onto its neighbour, which leaves the counts and later indices
        // unchanged. The first drawn point copies the next one, the others copy the previous one,
        // and a lone drawn point stays as it is.
        const unsigned neighbour = index == static_cast<unsigned>(part->anchors) ? index + 1 : index - 1;
        if (neighbour >= total || neighbour < static_cast<unsigned>(part->anchors)) return;
        part->points[index] = part->points[neighbour];
        part->flags[index] = part->flags[neighbour];
        if (!part->anchorIndex.empty())
            part->anchorIndex[index - part->anchors] = part->anchorIndex[neighbour - part->anchors];
        break;
    }
    case 1:
        if (index < total) part->flags[index] = static_cast<FT_Byte>((part->flags[index] & ~1) | ((e >> 4) & 1));
        break;
    case 2:
        if (index < total) {
            part->points[index].x += x;
            part->points[index].y += y;
        }
        break;
    default: {
        if (!drawnPoint) return;
        // The new point goes after index, so later edits to this part must count it in their
        // indices.
        const unsigned at = index + 1;
        if (!part->anchorIndex.empty()) {
            // The new point needs an anchor too, or anchorIndex would fall out of step with drawn.
            // Bit 5 takes the current point's anchor; otherwise it is the following point's,
            // wrapping from the last drawn point to the first.
            const unsigned next = at < total ? at - part->anchors : 0;
            const FT_Byte anchor = (e & 0x20) ? part->anchorIndex[index - part->anchors] : part->anchorIndex[next];
            part->anchorIndex.insert(part->anchorIndex.begin() + (at - part->anchors), anchor);
        }
        part->points.insert(part->points.begin() + at, FT_Vector{x, y});
        part->flags.insert(part->flags.begin() + at, static_cast<FT_Byte>((e >> 4) & 1));
        ++part->drawn;
        break;
    }
    }
}

// Edit records after a component: each edits one part of the referenced glyph.
FT_Error applyEdits(Reader& r, const FaceState& st, std::vector<Part>& parts, DecodeBudget& budget)
{
    // A record is a part number, an op byte (bits 5-7 transform, bit 4 reversal, bit 3 wide point
    // indices, bits 0-2 edit count) and its point edits; bit 7 of the first byte announces another
    // record. Op 0x92 reads a dx, flips the direction and takes two edits.
    for (;;) {
        if (!r.has(1)) return ErrInvalidComposite;
        const FT_Byte first = r.byte();
        size_t partNumber = first & 0x3F;
        if (first & 0x40) {
            if (!r.has(1)) return ErrInvalidComposite;
            partNumber = static_cast<size_t>(r.byte()) << 8 | (first & 0x3F);
        }
        if (!r.has(1)) return ErrInvalidComposite;
        const FT_Byte op = r.byte();
        // A missing part gives null, but its record is still read in full, so the cursor reaches
        // the next record.
        Part* part = partNumber < parts.size() ? &parts[partNumber] : nullptr;

        Transform e;
        const int transformOp = op >> 5;
        auto read = [&](FT_Long& field, int size) {
            if (!r.has(static_cast<size_t>(size))) return false;
            field = r.value(size);
            return true;
        };
        bool ok = true;
        switch (transformOp) {
        case 2:
            ok = read(e.xx, st.transformSize);
            break;
        case 3:
            ok = read(e.yy, st.transformSize);
            break;
        case 4:
            ok = read(e.dx, st.coordSize), e.dx *= 64;
            break;
        case 5:
            ok = read(e.dy, st.coordSize), e.dy *= 64;
            break;
        case 6:
            ok = read(e.s, st.transformSize);
            break;
        case 7:
            ok = r.has(1);
            if (ok) ok = readTransform(r, st, r.byte() & 0x7F, e);
            break;
        default:
            break;
        }
        if (!ok) return ErrInvalidComposite;
        if (part) {
            // Toggled, not set: an edit deeper in the references may have reversed the part
            // already.
            if (op & 0x10) part->reverse = !part->reverse;
            // With e on the right, the edit acts in the part's own coordinates, before the
            // transform the part already has.
            if (transformOp >= 2) part->transform = combine(part->transform, e);
        }

        const int edits = op & 7;
        const bool wideIndices = op & 8;
        for (int k = 0; k < edits; ++k) {
            if (!r.has(1)) return ErrInvalidComposite;
            const FT_Byte code = r.byte();
            unsigned index = code & 0x0F;
            if (wideIndices) {
                if (!r.has(1)) return ErrInvalidComposite;
                index |= static_cast<unsigned>(r.byte()) << 8;
            }
            FT_Long x = 0, y = 0;
            // Codes 0x80-0x8F (move) and 0xC0 up (insert) carry x and y; 0x90-0x9F carry x alone,
            // 0xA0-0xAF y alone, and 0xB0-0xBF one value for both, so 0xB0 with 5 moves a point by
            // (5, 5). Lower codes carry none.
            int values = 0;
            if (code >= 0xC0 || (code >= 0x80 && code <= 0x8F))
                values = 2;
            else if (code >= 0x90 && code <= 0xAF)
                values = 1;
            else if (code >= 0xB0 && code <= 0xBF)
                values = 1;
            if (!r.has(static_cast<size_t>(values * st.coordSize))) return ErrInvalidComposite;
            if (values == 2) {
                x = r.value(st.coordSize);
                y = r.value(st.coordSize);
            } else if (values == 1) {
                const FT_Long v = r.value(st.coordSize);
                if (code <= 0x9F)
                    x = v;
                else if (code <= 0xAF)
                    y = v;
                else
                    x = y = v;
            }
            // Insertions draw on the same budget as stored points, and count even when the part or
            // point is missing.
            if ((code >> 6) == 3) {
                if (++budget.points > kMaxPoints) return kArrayTooLarge;
            }
            applyPointEdit(part, code, index, x, y);
        }
        if (!(first & 0x80)) return 0;
    }
}

// Decodes glyph g's program into parts under transform t.
FT_Error ftf_decode_glyph(FaceState& st, const GlyphLoader& loader, std::vector<Part>& parts, const Transform& t,
                          FT_ULong g, int depth, DecodeBudget& budget)
{
    if (g >= st.glyphCount) return ErrInvalidGlyphIndex;
    // The first call has depth 0, so sixteen nested references pass and the seventeenth fails; a
    // glyph that refers to itself ends there at the latest.
    if (depth > MaxReferenceDepth) return ErrInvalidComposite;
    FT_ULong offset = 0, length = 0;
    st.loca.lookup(static_cast<FT_UInt>(g), offset, length);
    // An empty glyph, such as a space, succeeds with no parts.
    if (length == 0) return 0;
    if (!loader.glyphTable || offset + length > loader.glyphTableLength) return ErrInvalidComposite;

    Reader r{loader.glyphTable + offset, loader.glyphTable + offset + length};
    // Collected locally, so the caller's list gets nothing from a program that fails halfway.
    std::vector<Part> decoded;
    for (;;) {
        if (!r.has(1)) return ErrInvalidComposite;
        // Bit 7 marks a stored part, otherwise the record is a reference; bit 6 says that another
        // record follows.
        const FT_Byte header = r.byte();
        if (header & 0x80) {
            if (!r.has(3)) return ErrInvalidComposite;
            Part part;
            part.anchors = r.byte();
            part.drawn = r.byte() << 8;
            part.drawn |= r.byte();
            const size_t count = static_cast<size_t>(part.anchors + part.drawn);
            // Tested before any array is sized. Anchors count too, so the points finally emitted
            // can't exceed 32767 and fit the outline's short counts and contour ends.
            budget.points += count;
            if (budget.points > kMaxPoints) return kArrayTooLarge;
            const size_t indexBytes = part.anchors > 0 && part.drawn > 0 ? static_cast<size_t>(part.drawn) : 0;
            // One check covers all the arrays: 2 anchors and 4 drawn points with two-byte
            // coordinates need 6 * 4 + 6 + 4 = 34 bytes.
            if (!r.has(count * 2 * static_cast<size_t>(st.coordSize) + count + indexBytes)) return ErrInvalidComposite;
            part.points.resize(count);
            for (auto& point : part.points) {
                point.x = r.value(st.coordSize);
                point.y = r.value(st.coordSize);
            }
            part.flags.assign(r.p, r.p + count);
            r.p += count;
            if (indexBytes) {
                part.anchorIndex.assign(r.p, r.p + indexBytes);
                r.p += indexBytes;
                // Snapping and emission index the anchors with these bytes unchecked, and edits
                // only copy values already in the list, so this one test holds for the rest of the
                // load.
                for (FT_Byte a : part.anchorIndex)
                    if (a >= part.anchors) return ErrInvalidComposite;
            }
            part.transform = t;
            decoded.push_back(std::move(part));
        } else {
            // The low three bits give the number of big-endian index bytes; the one extra byte is
            // the mask. Header 0x02 with bytes 01 2C refers to glyph 300.
            const int k = header & 7;
            if (!r.has(static_cast<size_t>(k) + 1)) return ErrInvalidComposite;
            uint64_t index = 0;
            for (int i = 0; i < k; ++i)
                index = index << 8 | r.byte();
            const FT_Byte mask = r.byte();
            Transform l;
            if (!readTransform(r, st, mask, l)) return ErrInvalidComposite;
            // Compared while still 64 bits wide, before the cast to FT_ULong can shorten it.
            if (index >= st.glyphCount) return ErrInvalidGlyphIndex;
            if (++budget.references > kMaxReferences) return ErrInvalidComposite;
            // A separate list makes the edits' part numbers count from the referenced glyph's
            // first part and keeps them off this program's other parts.
            std::vector<Part> referenced;
            FT_Error error = ftf_decode_glyph(st, loader, referenced, combine(t, l), static_cast<FT_ULong>(index),
                                              depth + 1, budget);
            if (error) return error;
            if (mask & 0x80) {
                error = applyEdits(r, st, referenced, budget);
                if (error) return error;
            }
            for (auto& part : referenced)
                decoded.push_back(std::move(part));
        }
        if (!(header & 0x40)) break;
    }
    for (auto& part : decoded)
        parts.push_back(std::move(part));
    return 0;
}

// Centre of the pixel that holds v: 70 gives 64 + 32 = 96. The mask rounds down for negatives too,
// so -10 gives -32.
FT_Pos snapCentre(FT_Pos v) { return (v & ~FT_Pos(63)) + 32; }
// Nearest pixel edge: 70 gives 64, and 100 gives 128.
FT_Pos snapEdge(FT_Pos v) { return (v + 32) & ~FT_Pos(63); }

// Snaps one coordinate by the axis' snap byte.
FT_Pos ftf_snap_point(FT_Pos v, FT_Byte snap, bool anchor, FT_Byte flag, bool xAxis)
{
    // Top bits 2 centre every point and 1 centres anchors only. Otherwise each axis has an enable
    // bit and a mode (bit 5 and bits 3-4 for x, bit 2 and bits 0-1 for y), and the flag must allow
    // that axis too. Snap 0x28 thus means x enabled with mode 1, the pixel centre.
    const int top = snap >> 6;
    if (top == 2) return snapCentre(v);
    if (top == 1) return anchor ? snapCentre(v) : v;
    int mode = 0;
    if (xAxis && (snap & 0x20) && (flag & 1)) mode = (snap >> 3) & 3;
    if (!xAxis && (snap & 0x04) && (flag & 2)) mode = snap & 3;
    if (mode == 1) return snapCentre(v);
    if (mode == 2) return snapEdge(v);
    return v;
}

// The x and y snap bytes of a glyph at these pixel sizes.
void snapBytes(const FaceState& st, FT_UInt glyph, FT_UInt xPpem, FT_UInt yPpem, FT_Byte& xSnap, FT_Byte& ySnap)
{
    auto pick = [&](FT_UInt ppem) {
        if (st.snaps.empty()) return FT_Byte(0);
        // Sizes outside the table use its nearest end: with entries for 9 to 40, ppem 60 takes the
        // byte for 40.
        const FT_UInt clamped = std::clamp<FT_UInt>(ppem, st.firstPpem, st.lastPpem);
        return st.snaps[clamped - st.firstPpem];
    };
    xSnap = pick(xPpem);
    ySnap = pick(yPpem);
    if (st.overrides.empty() || glyph < st.firstOverride || glyph > st.lastOverride) return;
    const FT_Byte byte = st.overrides[glyph - st.firstOverride];
    // The low six bits are a ppem limit, inclusive. Byte 0x8C at 12 ppem or less replaces the
    // size's snapping with centring in y alone, as 5 is the y enable bit plus mode 1; bit 6 does
    // the same for x, judged by xPpem.
    const FT_UInt threshold = byte & 0x3F;
    if (byte & 0x80) {
        if (yPpem <= threshold) xSnap = 0, ySnap = 5;
    } else if (byte & 0x40) {
        if (xPpem <= threshold) xSnap = 0x28, ySnap = 0;
    }
}

// --- the face's glyph-reading functions ---

FT_Error ftf_access_glyph_frame(GlyphLoader*) { return 0; }
void ftf_forget_glyph_frame(GlyphLoader*) {}
FT_Error ftf_read_composite_glyph(GlyphLoader*) { return ErrInvalidGlyphFormat; }

// The contour count of -2 is what makes loadGlyph choose readSimpleGlyph; references are resolved
// inside the program, so the composite reader just returns an error. The bbox is an em square
// raised from the descender, while fillSlot measures the real points.
FT_Error ftf_read_glyph_header(GlyphLoader* loader)
{
    const FaceState* st = stateOf(loader->face);
    loader->contours = -2;
    const FT_Pos descender = loader->face->descender;
    loader->bbox =
        FT_BBox{0, descender, static_cast<FT_Pos>(st->unitsPerEm), descender + static_cast<FT_Pos>(st->unitsPerEm)};
    return 0;
}

// The order is decode, scale, snap, emit. Snapping needs pixel values, and offsets are added to
// their anchors only after both have been snapped.
FT_Error ftf_read_simple_glyph(GlyphLoader* loader)
{
    FaceState& st = *stateOf(loader->face);
    std::vector<Part> parts;
    DecodeBudget budget;
    FT_Error error = ftf_decode_glyph(st, *loader, parts, Transform(), loader->glyphIndex, 0, budget);
    if (error) return error;

    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(loader->face, FT_SFNT_HEAD));
    const FT_Long headUnits = head ? head->Units_Per_EM : 0;
    const bool noScale = loader->loadFlags & FT_LOAD_NO_SCALE;
    FT_Long xPpem, yPpem;
    if (noScale) {
        // Chosen so that 1/64 pixel equals one font unit: 2048 units per em give 32, and 64 * 32
        // is 2048 again.
        xPpem = yPpem = headUnits / 64;
        loader->originY = loader->face->ascender;
    } else {
        xPpem = loader->size->metrics.x_ppem;
        yPpem = loader->size->metrics.y_ppem;
        // Cut to a whole pixel, so that turning y over in fillSlot keeps edges on edges and
        // centres on centres.
        loader->originY = loader->size->metrics.ascender & ~FT_Pos(63);
    }

    // Parts to 26.6 pixels, y measured down from the origin.
    const FT_Long bigX = 64 * xPpem;
    // Negative because stored y runs up and these points are measured down. At shift 10 and 16
    // ppem, y = 512 without offsets gives (originY * 1024 - 1024 * 512) >> 10 = originY - 512,
    // eight pixels above the baseline.
    const FT_Long bigY = -64 * yPpem;
    const int shift = st.shift;
    for (auto& part : parts) {
        const Transform& t = part.transform;
        const FT_Long xx = (t.xx * bigX) >> 6, xy = (t.xy * bigX) >> 6;
        const FT_Long yx = (t.yx * bigY) >> 6, yy = (t.yy * bigY) >> 6;
        const FT_Long dx = bigX * st.xOffset + ((t.dx * bigX) >> 6);
        const FT_Long dy = (loader->originY << shift) + bigY * st.yOffset + ((t.dy * bigY) >> 6);
        // Past the anchors the points are offsets: they take only the scale s, while the matrix
        // and translation reach them through their anchor.
        const size_t absolute = part.anchors > 0 ? static_cast<size_t>(part.anchors) : part.points.size();
        for (size_t i = 0; i < part.points.size(); ++i) {
            FT_Vector& p = part.points[i];
            const FT_Long x = p.x, y = p.y;
            if (i < absolute) {
                p.x = (dx + xx * x + xy * y) >> shift;
                p.y = (dy + yx * x + yy * y) >> shift;
            } else {
                p.x = (xPpem * t.s * x) >> shift;
                p.y = (-(yPpem * t.s) * y) >> shift;
            }
        }
    }

    // FT_LOAD_NO_SCALE gives font units. An advance of 600 at 16 ppem and 1024 units per em
    // becomes 64 * 16 * 600 / 1024 = 600, or 9.375 pixels.
    FT_Fixed advance = 0;
    FT_Get_Advance(loader->face, loader->glyphIndex, FT_LOAD_NO_SCALE, &advance);
    loader->phantoms[0] = FT_Vector{0, 0};
    loader->phantoms[1] = FT_Vector{headUnits ? 64 * xPpem * advance / headUnits : 0, 0};
    loader->phantoms[2] = FT_Vector{0, 0};
    loader->phantoms[3] = FT_Vector{0, 0};

    if (!noScale) {
        FT_Byte xSnap, ySnap;
        snapBytes(st, loader->glyphIndex, static_cast<FT_UInt>(xPpem), static_cast<FT_UInt>(yPpem), xSnap, ySnap);
        for (auto& part : parts) {
            if (part.anchors == 0) continue;
            for (int a = 0; a < part.anchors; ++a) {
                part.points[a].x = ftf_snap_point(part.points[a].x, xSnap, true, part.flags[a], true);
                part.points[a].y = ftf_snap_point(part.points[a].y, ySnap, true, part.flags[a], false);
            }
            for (int i = 0; i < part.drawn; ++i) {
                // The drawn point's own low bits are its curve tag, so the anchor's flag decides
                // the snapping. When both are centred, an anchor at 32 plus an offset of 32 lands
                // on a pixel edge, 64.
                const FT_Byte anchorFlag = part.flags[part.anchorIndex[i]];
                FT_Vector& p = part.points[part.anchors + i];
                p.x = ftf_snap_point(p.x, xSnap, false, anchorFlag, true);
                p.y = ftf_snap_point(p.y, ySnap, false, anchorFlag, false);
            }
        }
    }

    // Emit the drawn points, part by part.
    for (const auto& part : parts) {
        // Scales multiply through references, so a zero s on a reference hides all parts below it,
        // and no edit can bring them back.
        if (part.transform.s == 0 || part.drawn == 0) continue;
        for (int k = 0; k < part.drawn; ++k) {
            const int i = part.reverse ? part.drawn - 1 - k : k;
            FT_Vector p = part.points[part.anchors + i];
            if (part.anchors > 0) {
                const FT_Vector& anchor = part.points[part.anchorIndex[i]];
                p.x += anchor.x;
                p.y += anchor.y;
            }
            FT_Byte flag = part.flags[part.anchors + i];
            // Ends a contour at the part's last emitted point even if its flag lacks bit 7, so
            // parts never run into each other.
            if (k == part.drawn - 1) flag |= 0x80;
            loader->points.push_back(p);
            // Bits 0-1 are FreeType's tag; 3 is no tag: on-curve.
            const int tag = flag & 3;
            loader->tags.push_back(static_cast<char>(tag == 3 ? FT_CURVE_TAG_ON : tag));
            if (flag & 0x80) loader->contourEnds.push_back(static_cast<short>(loader->points.size() - 1));
        }
    }
    return 0;
}

// --- the hooks ---

void ftf_face_done(void* object)
{
    // Runs as the generic finalizer when FreeType destroys the face; clearing data makes a
    // repeated call harmless.
    auto* face = static_cast<FT_Face>(object);
    auto* st = stateOf(face);
    if (!st) return;
    if (st->hasOutline) FT_Outline_Done(st->library, &st->outline);
    delete st;
    face->generic.data = nullptr;
}

// Ordinary faces return 0 untouched. For compact ones the state and its finalizer go onto the face
// before anything is parsed, so the error returns below need no cleanup: ftf_face_done frees the
// state with the face.
FT_Error ftf_face_init(FT_Stream, FT_Face face, FT_Int, FT_Int numParams, FT_Parameter* params)
{
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (!head || static_cast<FT_UShort>(head->Glyph_Data_Format) != kFormatCompact) return 0;
    // A face has one generic field, so one whose finalizer is already set is refused; that
    // includes a second attachFace on the same compact face.
    if (face->generic.finalizer) return ErrTooManyExtensions;

    auto* st = new (std::nothrow) FaceState();
    if (!st) return kOutOfMemory;
    st->library = face->glyph ? face->glyph->library : nullptr;
    face->generic.data = st;
    face->generic.finalizer = ftf_face_done;
    // Copied, because attachFace's lookup is a local that ends with the call.
    if (numParams > 0 && params && params[0].data) st->loca = *static_cast<const LocaLookup*>(params[0].data);
    st->loca.face = face;

    FT_ULong length = 0;
    FT_Error error = FT_Load_Sfnt_Table(face, kTagFTFH, 0, nullptr, &length);
    if (error) return error;
    std::vector<FT_Byte> table(length);
    if (length) error = FT_Load_Sfnt_Table(face, kTagFTFH, 0, table.data(), &length);
    if (error) return error;
    Reader r{table.data(), table.data() + table.size()};
    // The fixed fields take 4 + 4 + 2 + 1 + 1 + 2 + 2 + 1 + 1 = 18 bytes.
    if (!r.has(18)) return kStreamError;
    auto u32 = [&]() {
        FT_ULong v = FT_ULong(r.p[0]) << 24 | FT_ULong(r.p[1]) << 16 | FT_ULong(r.p[2]) << 8 | r.p[3];
        r.p += 4;
        return v;
    };
    auto u16 = [&]() {
        FT_UInt v = FT_UInt(r.p[0]) << 8 | r.p[1];
        r.p += 2;
        return v;
    };
    const FT_ULong version = u32();
    st->glyphCount = u32();
    st->unitsPerEm = u16();
    st->shift = r.byte();
    const FT_Byte sizes = r.byte();
    st->xOffset = static_cast<FT_Short>(u16());
    st->yOffset = static_cast<FT_Short>(u16());
    st->firstPpem = r.byte();
    st->lastPpem = r.byte();
    if (st->lastPpem < st->firstPpem) return kInvalidTable;
    const size_t snapCount = static_cast<size_t>(st->lastPpem - st->firstPpem) + 1;
    if (!r.has(snapCount + 4)) return kStreamError;
    st->snaps.assign(r.p, r.p + snapCount);
    r.p += snapCount;
    const FT_ULong overrideCount = u32();
    if (overrideCount > 0) {
        if (!r.has(4)) return kStreamError;
        st->firstOverride = u32();
        if (!r.has(overrideCount)) return kStreamError;
        st->overrides.assign(r.p, r.p + overrideCount);
        st->lastOverride = overrideCount + st->firstOverride - 1;
    }

    // Scaling shifts right by shift instead of dividing by unitsPerEm, so the two must agree, as
    // 11 and 2048 do. The range test comes first to keep 1U << shift defined.
    if (st->shift > 16 || st->unitsPerEm != (1U << st->shift)) return ErrInvalidPPem;
    if (version != 0x00010000) return ErrInvalidVersion;
    // One nibble each: 0x12 means one-byte transforms and two-byte coordinates. Reader::value
    // handles only sizes 1 and 2, hence the test below.
    st->transformSize = sizes >> 4;
    st->coordSize = sizes & 0x0F;
    if (st->transformSize < 1 || st->transformSize > 2 || st->coordSize < 1 || st->coordSize > 2) return kInvalidTable;

    st->accessGlyphFrame = ftf_access_glyph_frame;
    st->forgetGlyphFrame = ftf_forget_glyph_frame;
    st->readGlyphHeader = ftf_read_glyph_header;
    st->readSimpleGlyph = ftf_read_simple_glyph;
    st->readCompositeGlyph = ftf_read_composite_glyph;
    // Set after the header checks, so loadGlyph hands a face refused above to FT_Load_Glyph.
    face->face_flags |= kCompactFaceFlag;

    length = 0;
    error = FT_Load_Sfnt_Table(face, kTagFTFG, 0, nullptr, &length);
    if (error) return error;
    st->glyphTable.resize(length);
    if (length) error = FT_Load_Sfnt_Table(face, kTagFTFG, 0, st->glyphTable.data(), &length);
    st->loca.glyphTableLength = length;
    return error;
}

// Must run before readSimpleGlyph, which fails on any non-empty glyph while glyphTable is null.
FT_Error ftf_glyph_prepare(GlyphLoader* loader, FT_Size, FT_GlyphSlot, FT_Int32, FT_Int)
{
    if (!(loader->face->face_flags & kCompactFaceFlag)) return 0;
    FaceState* st = stateOf(loader->face);
    if (!st) return kInvalidTable;
    loader->glyphTable = st->glyphTable.data();
    loader->glyphTableLength = st->glyphTable.size();
    return 0;
}

// The module's interface: the face hook, then the glyph-load hook.
struct Interface {
    FT_Error (*faceInit)(FT_Stream, FT_Face, FT_Int, FT_Int, FT_Parameter*);
    FT_Error (*glyphPrepare)(GlyphLoader*, FT_Size, FT_GlyphSlot, FT_Int32, FT_Int);
};

const Interface kInterface{ftf_face_init, ftf_glyph_prepare};

// Static because FreeType keeps a pointer to it. The versions are 16.16 numbers: module 1.0,
// requiring FreeType 2.0. The last three entries are the constructor, destructor and interface
// query, none of which it needs.
const FT_Module_Class kModuleClass{
    0, sizeof(PlainModuleRecord), "ftf", 0x10000, 0x20000, &kInterface, nullptr, nullptr, nullptr,
};

// FT_FaceRec has no public library pointer, so the slot's is used. A null result makes the callers
// fall back to FreeType's own behaviour.
const Interface* interfaceOf(FT_Face face)
{
    if (!face || !face->glyph) return nullptr;
    FT_Module module = FT_Get_Module(face->glyph->library, "ftf");
    if (!module) return nullptr;
    // A module record starts with its class, whose interface is the hooks.
    const auto* clazz = static_cast<const FT_Module_Class*>(reinterpret_cast<PlainModuleRecord*>(module)->clazz);
    return static_cast<const Interface*>(clazz->module_interface);
}

// Copies the loader's points into the slot's outline (y turned up) and
// fills the slot's metrics the way FreeType's own loader does.
FT_Error fillSlot(FaceState& st, GlyphLoader& loader)
{
    const auto pointCount = static_cast<FT_UInt>(loader.points.size());
    const auto contourCount = static_cast<FT_UInt>(loader.contourEnds.size());
    FT_Outline& outline = st.outline;
    if (!st.hasOutline || static_cast<FT_UInt>(outline.n_points) < pointCount ||
        static_cast<FT_UInt>(outline.n_contours) < contourCount) {
        if (st.hasOutline) FT_Outline_Done(st.library, &outline);
        // Cleared before FT_Outline_New, so that if it fails the freed arrays aren't released a
        // second time.
        st.hasOutline = false;
        const FT_UInt points = std::max<FT_UInt>(pointCount, 64);
        const FT_UInt contours = std::max<FT_UInt>(contourCount, 8);
        if (points > kMaxPoints || contours > kMaxPoints) return kArrayTooLarge;
        FT_Error error = FT_Outline_New(st.library, points, static_cast<FT_Int>(contours), &outline);
        if (error) return error;
        st.hasOutline = true;
    }
    // The storage keeps its capacity; the slot sees the glyph's counts.
    FT_Outline glyphOutline = outline;
    glyphOutline.n_points = static_cast<short>(pointCount);
    glyphOutline.n_contours = static_cast<short>(contourCount);
    glyphOutline.flags = FT_OUTLINE_NONE;
    for (FT_UInt i = 0; i < pointCount; ++i) {
        glyphOutline.points[i].x = loader.points[i].x;
        glyphOutline.points[i].y = loader.originY - loader.points[i].y;
        glyphOutline.tags[i] = loader.tags[i];
    }
    for (FT_UInt i = 0; i < contourCount; ++i)
        glyphOutline.contours[i] = loader.contourEnds[i];

    FT_GlyphSlot slot = loader.slot;
    slot->format = FT_GLYPH_FORMAT_OUTLINE;
    slot->outline = glyphOutline;
    FT_BBox box{0, 0, 0, 0};
    // The control box includes off-curve points, so it can be larger than the visible shape; with
    // no points it stays zero.
    if (pointCount) FT_Outline_Get_CBox(&slot->outline, &box);
    FT_Pos advance = loader.phantoms[1].x;
    const bool hinted = !(loader.loadFlags & (FT_LOAD_NO_HINTING | FT_LOAD_NO_SCALE));
    if (hinted) {
        // Widens the box to whole pixels and rounds the advance to the nearest: xMin 70 and xMax
        // 130 become 64 and 192, and an advance of 600 becomes 576.
        box.xMin &= ~FT_Pos(63);
        box.yMin &= ~FT_Pos(63);
        box.xMax = (box.xMax + 63) & ~FT_Pos(63);
        box.yMax = (box.yMax + 63) & ~FT_Pos(63);
        advance = (advance + 32) & ~FT_Pos(63);
    }
    slot->metrics.width = box.xMax - box.xMin;
    slot->metrics.height = box.yMax - box.yMin;
    slot->metrics.horiBearingX = box.xMin;
    slot->metrics.horiBearingY = box.yMax;
    slot->metrics.horiAdvance = advance;
    slot->advance.x = advance;
    slot->advance.y = 0;
    return 0;
}

} // namespace

FT_Error registerModule(FT_Library library)
{
    if (!library) return 0;
    if (FT_Get_Module(library, "ftf")) return 0;
    return FT_Add_Module(library, &kModuleClass);
}

// Returns 0 as well when the module isn't registered or the face is ordinary, so success doesn't
// mean compact; isCompactFace tells them apart.
FT_Error attachFace(FT_Face face)
{
    const Interface* hooks = interfaceOf(face);
    if (!hooks) return 0;
    LocaLookup lookup;
    lookup.face = face;
    FT_Parameter parameter{TTAG_loca, &lookup};
    return hooks->faceInit(face->stream, face, face->face_index, 1, &parameter);
}

// The finalizer shows that generic.data is a FaceState and not another client's data; the flag
// shows that its header was accepted.
bool isCompactFace(FT_Face face)
{
    return face && (face->face_flags & kCompactFaceFlag) && face->generic.finalizer == ftf_face_done;
}

// One GlyphLoader passes through the steps: glyphPrepare supplies the program bytes, the header
// reader sets contours, the chosen reader fills the points, and fillSlot writes the slot. The
// caller's flags stay out of the first FT_Load_Glyph, since rendering has to wait for the decoded
// outline.
FT_Error loadGlyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags)
{
    if (!isCompactFace(face)) return FT_Load_Glyph(face, glyphIndex, flags);
    const Interface* hooks = interfaceOf(face);
    if (!hooks) return FT_Load_Glyph(face, glyphIndex, flags);

    // FreeType clears the slot (old image, metrics) by loading the glyph's
    // empty TrueType form; the program then fills it.
    FT_Error error = FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP);
    if (error) return error;

    FaceState& st = *stateOf(face);
    GlyphLoader loader;
    loader.face = face;
    loader.size = face->size;
    loader.slot = face->glyph;
    loader.loadFlags = flags;
    loader.glyphIndex = glyphIndex;
    if ((!(flags & FT_LOAD_NO_SCALE) && !face->size)) return kInvalidTable;
    error = hooks->glyphPrepare(&loader, face->size, face->glyph, flags, 0);
    if (error) return error;
    error = st.accessGlyphFrame(&loader);
    if (error) return error;
    error = st.readGlyphHeader(&loader);
    if (!error) error = loader.contours == -2 ? st.readSimpleGlyph(&loader) : st.readCompositeGlyph(&loader);
    st.forgetGlyphFrame(&loader);
    if (!error) error = fillSlot(st, loader);
    if (error) {
        // Leaves an empty outline after a failure, so a caller that ignores the error draws
        // nothing stale.
        face->glyph->outline.n_points = 0;
        face->glyph->outline.n_contours = 0;
        return error;
    }
    if (flags & FT_LOAD_RENDER) return FT_Render_Glyph(face->glyph, FT_LOAD_TARGET_MODE(flags));
    return 0;
}

// An unmapped code gives index 0, so glyph 0 is loaded, as FT_Load_Char does.
FT_Error loadChar(FT_Face face, FT_ULong code, FT_Int32 flags)
{
    if (!isCompactFace(face)) return FT_Load_Char(face, code, flags);
    return loadGlyph(face, FT_Get_Char_Index(face, code), flags);
}

} // namespace tern::ftf

#!/usr/bin/python3
"""Writes the image test fixtures into tests/data/images/.

Library formats (PNG, JPEG, TIFF, WebP) come from Pillow; PNG variants
Pillow cannot write (2-bit grey, 16-bit RGB), the wrappers (gzip, TNZ) and
the texture containers (PVR, PKM, DDS, KTX, TGA) are built byte by byte here.
The block payloads are small known-answer cases: the tests state the pixels
each must decode to.

Run from anywhere: /usr/bin/python3 tools/gen_image_fixtures.py
"""
import sys
import gzip
import io
import os
import struct
import zlib

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "images")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def png_bytes(image, **options):
    buffer = io.BytesIO()
    image.save(buffer, "PNG", **options)
    return buffer.getvalue()


def raw_png(width, height, bit_depth, colour_type, rows):
    """A PNG from already packed rows (filter type 0)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    payload = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(payload)) +
            chunk(b"IEND", b""))


def library_formats():
    rgba = Image.new("RGBA", (2, 2))
    rgba.putdata([(200, 100, 50, 128), (255, 255, 255, 255), (10, 20, 30, 0), (0, 0, 0, 255)])
    write("rgba.png", png_bytes(rgba))

    # The picture the two-row TGA fixtures hold, top row first.
    square = Image.new("RGB", (2, 2))
    square.putdata([(1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12)])
    write("rgb_2x2.png", png_bytes(square))

    rgb = Image.new("RGB", (2, 1))
    rgb.putdata([(1, 2, 3), (250, 128, 7)])
    write("rgb.png", png_bytes(rgb))

    grey = Image.new("L", (3, 1))
    grey.putdata([0, 128, 255])
    write("grey.png", png_bytes(grey))

    grey_alpha = Image.new("LA", (1, 1))
    grey_alpha.putdata([(90, 40)])
    write("grey_alpha.png", png_bytes(grey_alpha))

    # 2-bit grey, four pixels 0..3 packed into one byte.
    write("grey2.png", raw_png(4, 1, 2, 0, [bytes([0b00011011])]))

    # 16-bit RGB: high bytes 0x12, 0x80, 0xFF survive stripping.
    write("rgb16.png", raw_png(1, 1, 16, 2, [struct.pack(">HHH", 0x1234, 0x80FF, 0xFF00)]))

    palette = Image.new("P", (2, 1))
    palette.putpalette([255, 0, 0, 0, 0, 255] + [0] * (254 * 3))
    palette.putdata([0, 1])
    write("palette_trns.png", png_bytes(palette, transparency=bytes([255, 0])))

    # 2048 x 1 forces a non-trivial width without a large file.
    wide = Image.new("RGBA", (2049, 1), (9, 9, 9, 255))
    write("wide_2049x1.png", png_bytes(wide))

    # Nine-patch: top row alphas 0 0 255 255 255 0 0 0, left column 0 255 255 0 ...
    nine = Image.new("RGBA", (8, 8), (100, 100, 100, 0))
    for x in (2, 3, 4):
        nine.putpixel((x, 0), (0, 0, 0, 255))
    for y in (1, 2):
        nine.putpixel((0, y), (0, 0, 0, 255))
    write("button.9.png", png_bytes(nine))

    flat = Image.new("RGB", (16, 16), (200, 50, 30))
    buffer = io.BytesIO()
    flat.save(buffer, "JPEG", quality=95)
    write("colour.jpg", buffer.getvalue())

    flat_grey = Image.new("L", (8, 8), 100)
    buffer = io.BytesIO()
    flat_grey.save(buffer, "JPEG", quality=95)
    write("grey.jpg", buffer.getvalue())

    buffer = io.BytesIO()
    rgba.save(buffer, "TIFF")
    write("rgba.tif", buffer.getvalue())

    # Grey with unassociated alpha: grey 200 at alphas 0, 128 and 255.
    grey_alpha = Image.new("LA", (3, 1))
    grey_alpha.putdata([(200, 0), (200, 128), (200, 255)])
    buffer = io.BytesIO()
    grey_alpha.save(buffer, "TIFF")
    write("grey_alpha.tif", buffer.getvalue())

    buffer = io.BytesIO()
    rgba.save(buffer, "WEBP", lossless=True, exact=True)
    write("rgba.webp", buffer.getvalue())

    opaque = Image.new("RGB", (2, 1))
    opaque.putdata([(1, 2, 3), (250, 128, 7)])
    buffer = io.BytesIO()
    opaque.save(buffer, "WEBP", lossless=True)
    write("rgb.webp", buffer.getvalue())

    write("rgba.png.gz", gzip.compress(png_bytes(rgba), mtime=0))


# --- texture containers -------------------------------------------------

def pvr_v2(width, height, pixel_type, payload, bits_per_pixel):
    header = struct.pack("<13I", 52, height, width, 0, pixel_type, len(payload), bits_per_pixel,
                         0, 0, 0, 0, 0, 1)
    header = header[:44] + b"PVR!" + header[48:]
    return header + payload


def pvr_v3(width, height, pixel_format, flags, mipmaps, metadata, payload):
    header = b"PVR\x03" + struct.pack("<IQIIIIIIIII", flags, pixel_format, 0, 0, height, width, 1, 1, 1,
                                      mipmaps, len(metadata))
    return header + metadata + payload


# One PVRTC block used everywhere: colour A opaque red (low half, mode bit 0),
# colour B opaque blue (high half); modulation 0, 1, 2, 3 across each row.
PVRTC_BLOCK = struct.pack("<II", 0xE4E4E4E4, 0x801FFC00)


def tnz(payload):
    return b"TNZ!" + struct.pack(">HHII", 0, 2, 0, len(payload)) + zlib.compress(payload)


def pkm(width, height, blocks):
    encoded_w, encoded_h = (width + 3) // 4 * 4, (height + 3) // 4 * 4
    return b"PKM 10" + struct.pack(">HHHHH", 0, encoded_w, encoded_h, width, height) + blocks


def dds(width, height, mipmaps, four_cc, payload):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<I", header, 4, 124)
    struct.pack_into("<I", header, 12, height)
    struct.pack_into("<I", header, 16, width)
    struct.pack_into("<I", header, 28, mipmaps)
    header[84:88] = four_cc
    return bytes(header) + payload


def ktx(width, height, internal_format, key_values, levels):
    header = bytearray(64)
    header[0:12] = b"\xabKTX 11\xbb\r\n\x1a\n"
    struct.pack_into("<I", header, 12, 0x04030201)
    struct.pack_into("<I", header, 28, internal_format)
    struct.pack_into("<I", header, 36, width)
    struct.pack_into("<I", header, 40, height)
    struct.pack_into("<I", header, 56, len(levels))
    struct.pack_into("<I", header, 60, len(key_values))
    body = b"".join(struct.pack("<I", len(level)) + level for level in levels)
    return bytes(header) + key_values + body


def tga(image_type, width, height, depth, descriptor, pixels, image_id=b"", colour_map=None):
    """colour_map: (entry bits, entries) to store before the pixels, as some
    writers do even for true-colour pictures."""
    map_type, map_length, map_bits, map_bytes = 0, 0, 0, b""
    if colour_map:
        map_bits, entries = colour_map
        map_type, map_length = 1, len(entries)
        map_bytes = b"".join(entry.to_bytes((map_bits + 7) // 8, "little") for entry in entries)
    header = struct.pack("<BBBHHBHHHHBB", len(image_id), map_type, image_type, 0, map_length, map_bits, 0, 0,
                         width, height, depth, descriptor)
    return header + image_id + map_bytes + pixels


def dxt5_alpha(a0, a1, indices):
    bits = 0
    for i, index in enumerate(indices):
        bits |= index << (3 * i)
    return bytes([a0, a1]) + bits.to_bytes(6, "little")


def containers():
    # PVR v2, PVRTC 4 bpp, 8 x 8 with four levels of 32 bytes each.
    write("pvrtc4_8x8.pvr", pvr_v2(8, 8, 0x19, PVRTC_BLOCK * 16, 4))
    # PVR v2 RGBA8888 2 x 2, wrapped in TNZ.
    rgba_pixels = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40])
    plain = pvr_v2(2, 2, 0x12, rgba_pixels, 32)
    write("rgba_2x2.pvr", plain)
    write("rgba_2x2.pvr.tnz", tnz(plain))
    # PVR v3 RGBA8888 with 8 bytes of metadata and the premultiplied flag.
    rgba8888 = struct.unpack("<Q", b"rgba" + bytes([8, 8, 8, 8]))[0]
    write("rgba_2x2_v3.pvr", pvr_v3(2, 2, rgba8888, 2, 1, b"METADATA", rgba_pixels))

    # ETC1, individual mode: left half red +2 (one pixel -8), right half blue +47.
    etc_individual = struct.pack(">II", 0xF0000F1C, 0x00100010)
    write("etc1_4x4.pkm", pkm(4, 4, etc_individual))
    # Its alpha companion (an ETC1 picture of the alpha), and a picture without one.
    write("etc1_4x4.pkm@alpha", pkm(4, 4, struct.pack(">II", 0x88800000, 0)))
    write("etc1_alone.pkm", pkm(4, 4, etc_individual))
    # ETC1 through PVR v3 (format 6), one level.
    write("etc1_4x4_v3.pvr", pvr_v3(4, 4, 6, 0, 1, b"", etc_individual))

    # DXT1 8 x 4: a four-colour block (red to blue) then a three-colour block
    # (blue to red, index 3 transparent); mipmap count 0 means one level.
    dxt1 = struct.pack("<HHI", 0xF800, 0x001F, 0xE4E4E4E4) + struct.pack("<HHI", 0x001F, 0xF800, 0xE4E4E4E4)
    write("dxt1_8x4.dds", dds(8, 4, 0, b"DXT1", dxt1))
    # DXT3 4 x 4: alphas 0, 5, 10, 15 (x17) across each row, green to black.
    dxt3 = bytes([0x50, 0xFA] * 4) + struct.pack("<HHI", 0x07E0, 0x0000, 0xE4E4E4E4)
    write("dxt3_4x4.dds", dds(4, 4, 1, b"DXT3", dxt3))
    # DXT5 8 x 4: alpha endpoints (255, 0) with every index 7; then (0, 255)
    # with indices 2, 6, 7, 1 across each row.
    dxt5 = (dxt5_alpha(255, 0, [7] * 16) + struct.pack("<HHI", 0xFFFF, 0x0000, 0) +
            dxt5_alpha(0, 255, [2, 6, 7, 1] * 4) + struct.pack("<HHI", 0, 0, 0))
    write("dxt5_8x4.dds", dds(8, 4, 1, b"DXT5", dxt5))

    # ATC RGB 4 x 4 with 8 bytes of key-value data.
    atc = struct.pack("<HHI", 0x001F, 0xF800, 0xE4E4E4E4)
    write("atc_4x4.ktx", ktx(4, 4, 0x8C92, b"KEYVALUE", [atc]))

    # TGA: BGR(A) storage. Descriptor bit 5 clear puts the origin at the bottom
    # left (the last row of the picture comes first), set at the top left. Both
    # files hold the picture of rgb_2x2.png: rows (1 2 3, 4 5 6) then (7 8 9, 10 11 12).
    write("type2_24.tga", tga(2, 2, 2, 24, 0, bytes([9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4])))
    write("type2_24_top_left.tga", tga(2, 2, 2, 24, 0x20, bytes([3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10])))
    write("type2_32.tga", tga(2, 1, 1, 32, 0, bytes([30, 20, 10, 40])))
    write("type3_8.tga", tga(3, 3, 1, 8, 0, bytes([7, 8, 9])))
    # Run-length: 0x83 repeats one pixel 4 times, then a raw packet of 2 pixels.
    write("type10_24.tga", tga(10, 6, 1, 24, 0, bytes([0x83, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7])))
    # The same pixels after an identification field and a colour map: both are skipped.
    write("type2_24_id_map.tga", tga(2, 2, 2, 24, 0, bytes([9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4]),
                                      image_id=b"tern fixture", colour_map=(24, [0x0000FF, 0x00FF00, 0xFF0000])))
    write("type10_24_id.tga", tga(10, 6, 1, 24, 0, bytes([0x83, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7]),
                                  image_id=b"run-length"))
    # 16-bit A1R5G5B5 words: opaque red, then transparent green with a little blue.
    # With one attribute bit declared the alpha bit counts; without, every pixel is opaque.
    argb1555 = struct.pack("<HH", 0x8000 | 31 << 10, 31 << 5 | 1)
    write("type2_16.tga", tga(2, 2, 1, 16, 0x01, argb1555))
    write("type2_16_no_alpha.tga", tga(2, 2, 1, 16, 0x00, argb1555))

    # A gzip wrapper around a valid, transparent 5800 x 5800 RGBA picture
    # (128.3 MiB): past the unwrapping limit.
    huge = tga(2, 5800, 5800, 32, 0x08, bytes(5800 * 5800 * 4))
    write("transparent_5800.tga.gz", gzip.compress(huge, compresslevel=9, mtime=0))


def main():
    os.makedirs(OUT, exist_ok=True)
    library_formats()
    containers()


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()

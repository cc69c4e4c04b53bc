"""Reads the art manifest: every picture the game loads, with its size in the
1080x720 set (the 540x360 set is exactly half).

Lines:
  file  <name> <w> <h> [cn]            an image file in both folders; cn: also <base>-cn.png
  frame <sheet.plist> <name> <w> <h> [cn]  a sprite frame of a sheet in both folders
  root  <path> <w> <h>                 an image under resources/ itself
  particle <name.plist> <texture.png> <w> <h>  a particle file and its texture, both folders
"""
import collections

Entry = collections.namedtuple("Entry", "kind name w h cn sheet texture")


def cn_name(name):
    return name[:-4] + "-cn.png"


def read(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            p = line.split()
            kind = p[0]
            if kind in ("file", "root"):
                e = Entry(kind, p[1], int(p[2]), int(p[3]), "cn" in p[4:], None, None)
            elif kind == "frame":
                e = Entry(kind, p[2], int(p[3]), int(p[4]), "cn" in p[5:], p[1], None)
            elif kind == "particle":
                e = Entry(kind, p[1], int(p[3]), int(p[4]), False, None, p[2])
            else:
                raise ValueError("%s:%d: unknown kind %s" % (path, lineno, kind))
            if e.w % 2 or e.h % 2:
                raise ValueError("%s:%d: sizes must be even so the half set is exact" % (path, lineno))
            entries.append(e)
    return entries

#!/usr/bin/python3
"""Checks that what a generator writes into the repository is what is committed.

    /usr/bin/python3 tools/check_generated.py tools/gen_house_ads.py [ARGS...]
    /usr/bin/python3 tools/gen_house_ads.py --check      # the same, from the generator

The generator runs in a scratch copy of the repository's tracked files (so the
working tree is never touched, and a generator needs no notion of "check");
afterwards every file of the copy must still be byte for byte the committed
one, and no new file may have appeared. Exit status 0 when current, 1 when
not (the differing files are listed), 2 when the generator itself failed.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

IGNORED_PARTS = {"__pycache__", ".git", "build"}


def repository_root(path):
    out = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(path)), "rev-parse", "--show-toplevel"],
                         check=True, capture_output=True, text=True)
    return out.stdout.strip()


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached"], check=True, capture_output=True)
    # Files deleted in the working tree but not yet in the index are skipped.
    return [f for f in out.stdout.decode().split("\0") if f and os.path.isfile(os.path.join(root, f))]


def working_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in IGNORED_PARTS]
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), root)


def check(script, args=()):
    script = os.path.abspath(script)
    root = repository_root(script)
    files = tracked_files(root)
    with tempfile.TemporaryDirectory(prefix="tern-generated-") as scratch:
        for rel in files:
            target = os.path.join(scratch, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(root, rel), target)
        # The generator and this file run there even before they are committed.
        for path in (script, os.path.abspath(__file__)):
            target = os.path.join(scratch, os.path.relpath(path, root))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(path, target)
        copy = os.path.join(scratch, os.path.relpath(script, root))
        command = ([sys.executable] if script.endswith(".py") else ["bash"]) + [copy, *args]
        run = subprocess.run(command, cwd=scratch, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            print(f"{os.path.relpath(script, root)} failed (exit {run.returncode})")
            return 2
        committed = set(files) | {os.path.relpath(script, root), os.path.relpath(os.path.abspath(__file__), root)}
        stale = []
        for rel in working_files(scratch):
            if rel not in committed:
                stale.append(f"new:     {rel}")
            elif not filecmp.cmp(os.path.join(scratch, rel), os.path.join(root, rel), shallow=False):
                stale.append(f"differs: {rel}")
        for rel in sorted(stale):
            print(rel)
        if stale:
            print(f"{os.path.relpath(script, root)}: the committed output is not current; run it and commit")
            return 1
        return 0


def check_mode(script):
    """Called first by a generator: with --check, runs the check on it and exits."""
    if "--check" not in sys.argv[1:]:
        return
    sys.exit(check(script, [a for a in sys.argv[1:] if a != "--check"]))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1], sys.argv[2:]))

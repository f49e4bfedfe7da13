#!/usr/bin/env python3
"""Gives every file of the staged folder the release time and writes the portable ZIP from it.

The installer (makensis records each file's time) and the ZIP are made from this folder, so
they carry the release time and nothing of the machine that built them: entries in name order,
one fixed time, fixed permissions, no owner fields.
    pack_stage.py <stage-root> <epoch-seconds> <out.zip>"""
import os
import sys
import time
import zipfile


def main(stage_root, epoch, out):
    epoch = int(epoch)
    # ZIP times have 2-second steps and no zone: the release time in UTC, rounded down.
    stamp = time.gmtime(epoch - epoch % 2)[:6]
    if stamp[0] < 1980:
        stamp = (1980, 1, 1, 0, 0, 0)
    paths = []
    for folder, dirs, files in os.walk(stage_root):
        dirs.sort()
        for name in sorted(dirs) + sorted(files):
            paths.append(os.path.join(folder, name))
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for path in sorted(paths, key=lambda p: os.path.relpath(p, stage_root).split(os.sep)):
            os.utime(path, (epoch, epoch))
            name = os.path.relpath(path, stage_root).replace(os.sep, "/")
            is_dir = os.path.isdir(path)
            entry = zipfile.ZipInfo(name + "/" if is_dir else name, stamp)
            entry.create_system = 0  # MS-DOS: no Unix permissions or owner
            entry.external_attr = 0x10 if is_dir else 0x20  # directory / archive
            if is_dir:
                archive.writestr(entry, b"")
            else:
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])

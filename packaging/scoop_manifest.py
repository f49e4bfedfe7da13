#!/usr/bin/env python3
"""Writes the Scoop manifest for the portable ZIPs given, named as Scoop names its apps (lower
case, words joined by hyphens): OUT/quorvexv3-systray.json. Both architectures with their
hashes, the program on the command line (bin) and in the Start menu (shortcuts), and checkver
and autoupdate from the download location.

    scoop_manifest.py --out DIR --zip FILE [--zip FILE] --url BASE --version V --product NAME
        --description TEXT --license NAME [--package-url URL] [--license-url URL]
    (or any of them from a file, one a line: @FILE; other options there are ignored)

Each ZIP's URL is BASE/<file name>; its architecture comes from its name (-win64, -win32).
autoupdate finds a later release where this one is, with the version in BASE and the file names
replaced ($version), and its hashes in that release's SHA256SUMS; checkver reads the version
from the newest ZIP's name on the page one level above BASE when BASE ends with the version
(a folder per release), else on BASE itself."""
import argparse
import hashlib
import json
import os
import re

NAME = "quorvexv3-systray"
ARCHITECTURES = {"win64": "64bit", "win32": "32bit"}
FOLDER = "QuorvexV3_SysTray"
PROGRAM = "QuorvexV3_SysTray.exe"


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def architecture(path):
    for tag, arch in ARCHITECTURES.items():
        if re.search(f"-{tag}[-.]", os.path.basename(path)):
            return tag, arch
    raise SystemExit(f"{path}: no -win64 or -win32 in its name")


def manifest(a):
    base = a.url.rstrip("/")
    templated = base.replace(a.version, "$version")
    listing = base[: -len(a.version)].rstrip("/") if base.endswith("/" + a.version) else base
    architectures, updates = {}, {}
    for path in sorted(a.zip, key=lambda p: architecture(p)[1], reverse=True):
        tag, arch = architecture(path)
        name = os.path.basename(path)
        architectures[arch] = {"url": f"{base}/{name}", "hash": sha256(path)}
        updates[arch] = {"url": f"{templated}/{name.replace(a.version, '$version')}"}
    license_ = {"identifier": a.license, "url": a.license_url} if a.license_url else a.license
    return {
        "version": a.version,
        "description": a.description,
        "homepage": a.package_url or listing,
        "license": license_,
        "architecture": architectures,
        "extract_dir": FOLDER,
        "bin": PROGRAM,
        "shortcuts": [[PROGRAM, a.product]],
        "checkver": {"url": listing, "regex": r"QuorvexV3_SysTray-([\d.]+)-win64\.zip"},
        "autoupdate": {"architecture": updates, "hash": {"url": f"{templated}/SHA256SUMS"}},
    }


def write(a):
    os.makedirs(a.out, exist_ok=True)
    path = os.path.join(a.out, NAME + ".json")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(manifest(a), f, indent=4, ensure_ascii=False)
        f.write("\n")
    return path


def parser():
    p = argparse.ArgumentParser(fromfile_prefix_chars="@")
    p.add_argument("--out", required=True)
    p.add_argument("--zip", action="append", required=True)
    for name in ("url", "version", "product", "description", "license"):
        p.add_argument("--" + name, required=True)
    for name in ("package-url", "license-url"):
        p.add_argument("--" + name, default="")
    return p


def main():
    # The arguments file is the package manager's (winget.args): what Scoop does not use is left.
    a, _ = parser().parse_known_args()
    write(a)


if __name__ == "__main__":
    main()

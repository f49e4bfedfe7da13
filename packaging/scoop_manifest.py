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
replaced ($version), and its hashes in that release's SHA256SUMS. checkver reads the newest
version from where releases are listed (releases_page), by the first capture of its regex."""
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


def literal(text):
    """text as a regular expression that matches only it, readable in the manifest."""
    return re.sub(r"[^\w-]", lambda m: "\\" + m.group(), text)


def releases_page(base, version, zip_name):
    """Where checkver looks for the newest release, and how: (homepage, checkver) for BASE
      .../download/<tag>     a tag per release (GitHub, Gitea): the tag names the version, and
                             .../latest leads to the newest release's page, which names its tag;
      .../<version>          a folder per release: the folder above lists the releases, newest
                             first, by their ZIPs' names;
      without the version    every release's ZIPs in one folder, newest first."""
    parent, _, last = base.rpartition("/")
    if parent.endswith("/download") and version in last:
        releases = parent[: -len("/download")]
        prefix, _, suffix = last.partition(version)
        tag = literal(prefix) + r"([\d.]+)" + literal(suffix)
        return releases, {"url": releases + "/latest", "regex": f"/(?:tag|download)/{tag}"}
    named = literal(zip_name).replace(literal(version), r"([\d.]+)", 1)
    if last == version:
        return parent, {"url": parent, "regex": named}
    if version not in base:
        return base, {"url": base, "regex": named}
    raise SystemExit(f"{base}: the version {version} is neither the last folder nor a tag under .../download/: "
                     "Scoop could not find a later release there")


def manifest(a):
    base = a.url.rstrip("/")
    templated = base.replace(a.version, "$version")
    zips = sorted(a.zip, key=lambda p: architecture(p)[1], reverse=True)
    homepage, checkver = releases_page(base, a.version, os.path.basename(zips[0]))
    architectures, updates = {}, {}
    for path in zips:
        tag, arch = architecture(path)
        name = os.path.basename(path)
        architectures[arch] = {"url": f"{base}/{name}", "hash": sha256(path)}
        updates[arch] = {"url": f"{templated}/{name.replace(a.version, '$version')}"}
    license_ = {"identifier": a.license, "url": a.license_url} if a.license_url else a.license
    return {
        "version": a.version,
        "description": a.description,
        "homepage": a.package_url or homepage,
        "license": license_,
        "architecture": architectures,
        "extract_dir": FOLDER,
        "bin": PROGRAM,
        "shortcuts": [[PROGRAM, a.product]],
        "checkver": checkver,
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

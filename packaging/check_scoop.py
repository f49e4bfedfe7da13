#!/usr/bin/env python3
"""Checks the Scoop manifest: against Scoop's published schema, its hashes, addresses and layout
against the ZIPs, and that checkver and autoupdate find a newer release published beside this
one. Prints each failure; exits 1 if there was one.

    check_scoop.py --manifest FILE --schema FILE --zip FILE [--zip FILE]... @winget.args
    check_scoop.py --write --schema FILE --zip FILE... @winget.args
        (--write: checks a manifest scoop_manifest.py writes now from these ZIPs)"""
import hashlib
import json
import os
import sys
import tempfile
import urllib.parse
import zipfile

import jsonschema

import scoop_manifest
import scoop_resolver
from checks import check, summary


def newer_than(version):
    """A later version than this one: the next minor release."""
    parts = [int(p) for p in version.split(".")]
    return ".".join(map(str, [parts[0], parts[1] + 1] + [0] * len(parts[2:])))


def published(base, version, newer, names):
    """What the host serves once release newer is published beside this one, as the README lays
    out the download address BASE: (the releases' address, {url: page}). The ZIPs' own
    addresses and SHA256SUMS are not pages."""
    def files(v):
        folder = base.replace(version, v)
        return [f"{folder}/{name.replace(version, v)}" for name in names]

    def links(urls):
        return "".join(f'<a href="{urllib.parse.urlsplit(u).path}">{u.rpartition("/")[2]}</a>\n' for u in urls)

    releases = (newer, version)
    parent, _, last = base.rpartition("/")
    if parent.endswith("/download"):
        # A tag per release, as GitHub and Gitea publish: a page per release, the releases' list
        # newest first, and .../latest that leads to the newest's page; nothing under .../download/.
        root = parent[: -len("/download")]

        def release(v):
            tag = last.replace(version, v)
            return f'<h2><a href="{urllib.parse.urlsplit(root).path}/tag/{tag}">{tag}</a></h2>\n' + links(files(v))
        return root, {root: "".join(map(release, releases)), root + "/latest": release(newer)}
    if last == version:
        # A folder per release; the folder above lists the releases' ZIPs, newest first.
        pages = {parent: links([u for v in releases for u in files(v)])}
        pages.update({base.replace(version, v): links(files(v)) for v in releases})
        return parent, pages
    return base, {base: links([u for v in releases for u in files(v)])}


def main():
    p = scoop_manifest.parser()
    p.add_argument("--manifest")
    p.add_argument("--schema", required=True)
    p.add_argument("--write", action="store_true")
    # --out is the writer's; a check that writes uses a folder of its own.
    p.set_defaults(out="")
    for action in p._actions:
        if action.dest == "out":
            action.required = False
    a, _ = p.parse_known_args()

    with tempfile.TemporaryDirectory() as tmp:
        if a.write:
            a.out = tmp
            a.manifest = scoop_manifest.write(a)
        check(os.path.basename(a.manifest) == scoop_manifest.NAME + ".json",
              f"named as Scoop names apps: {scoop_manifest.NAME}.json ({os.path.basename(a.manifest)})")
        with open(a.manifest, encoding="utf-8") as f:
            document = json.load(f)
    with open(a.schema, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.validators.validator_for(schema)(schema, format_checker=jsonschema.FormatChecker())
    errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(document)]
    check(not errors, f"valid against {os.path.basename(a.schema)} {errors or ''}")
    check(document.get("version") == a.version, f"version {a.version} ({document.get('version')})")
    check(document.get("description") == a.description, "the description")
    license_ = document.get("license")
    check((license_.get("identifier") if isinstance(license_, dict) else license_) == a.license, f"licence {a.license}")

    base = a.url.rstrip("/")
    architectures = document.get("architecture", {})
    updates = document.get("autoupdate", {}).get("architecture", {})
    expected = set()
    for path in a.zip:
        tag, arch = scoop_manifest.architecture(path)
        expected.add(arch)
        name = os.path.basename(path)
        entry = architectures.get(arch, {})
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        check(entry.get("hash", "").lower() == digest, f"{arch}: the SHA-256 of {name}")
        check(entry.get("url") == f"{base}/{name}", f"{arch}: {name} published under {a.url}")
        # The next release is looked for as this one is published.
        update = updates.get(arch, {}).get("url", "")
        check(update.replace("$version", a.version) == entry.get("url") and "$version" in update,
              f"{arch}: autoupdate's address for this version is this one ({update})")
        with zipfile.ZipFile(path) as z:
            names = set(z.namelist())
        program = f"{document.get('extract_dir')}/{document.get('bin')}"
        check(program in names, f"{arch}: {name} holds {program}, what bin names")
        shortcuts = document.get("shortcuts") or [[]]
        check(all(f"{document.get('extract_dir')}/{s[0]}" in names for s in shortcuts) and
              [s[1] for s in shortcuts] == [a.product], f"{arch}: a Start-menu shortcut {a.product!r} to the program")
    check(set(architectures) == expected, f"an entry per ZIP's architecture {sorted(expected)} ({sorted(architectures)})")
    hash_url = document.get("autoupdate", {}).get("hash", {}).get("url", "")
    check(hash_url.replace("$version", a.version) == f"{base}/SHA256SUMS",
          f"autoupdate's hashes come from the release's SHA256SUMS ({hash_url})")

    # Scoop's checkver and autoupdate once a newer release is published where this one is.
    newer = newer_than(a.version)
    names = [os.path.basename(path) for path in a.zip]
    releases, pages = published(base, a.version, newer, names)
    check(document.get("homepage") == (a.package_url or releases),
          f"homepage: {a.package_url or 'without a package page, the releases at ' + releases} ({document.get('homepage')})")
    found = scoop_resolver.checkver(document, lambda url: pages.get(url.rstrip("/")))
    check(found == newer, f"checkver finds the newer release {newer} ({found} from {document.get('checkver')})")
    urls, hash_url = scoop_resolver.autoupdate(document, newer)
    newer_base = base.replace(a.version, newer)
    for name in names:
        arch = scoop_manifest.architecture(name)[1]
        expected = f"{newer_base}/{name.replace(a.version, newer)}"
        check(urls.get(arch) == expected, f"{arch}: autoupdate for {newer} downloads {expected} ({urls.get(arch)})")
    check(hash_url == f"{newer_base}/SHA256SUMS", f"autoupdate for {newer} reads {newer_base}/SHA256SUMS ({hash_url})")
    return summary("Scoop manifest checked")


if __name__ == "__main__":
    sys.exit(main())

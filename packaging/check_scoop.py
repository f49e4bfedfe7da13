#!/usr/bin/env python3
"""Checks the Scoop manifest: against Scoop's published schema, and its hashes, addresses and
layout against the ZIPs. Prints each failure; exits 1 if there was one.

    check_scoop.py --manifest FILE --schema FILE --zip FILE [--zip FILE]... @winget.args
    check_scoop.py --write --schema FILE --zip FILE... @winget.args
        (--write: checks a manifest scoop_manifest.py writes now from these ZIPs)"""
import argparse
import hashlib
import json
import os
import sys
import tempfile
import zipfile

import jsonschema

import scoop_manifest
from checks import check, summary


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
    check("url" in document.get("checkver", {}) and "regex" in document.get("checkver", {}),
          "checkver reads the version from the download location")
    return summary("Scoop manifest checked")


if __name__ == "__main__":
    sys.exit(main())

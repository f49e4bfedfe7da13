#!/usr/bin/env python3
"""Checks the package manager's manifests: each of the three files against its published schema,
and every hash, version and identity against the built installers and, when given, against what
the installer wrote into the Apps list under Wine (--entries: "scope|value name|value" lines).
Prints each failure; exits 1 if there was one.

    check_winget.py --manifests DIR --schemas DIR --installers DIR [--entries FILE]...
        @winget.args (what winget_manifests.py was given: --id, --version, --url, --epoch...)"""
import argparse
import glob
import hashlib
import json
import os
import sys
import time

import jsonschema
import yaml

from pe_resources import RT_VERSION, PeFile, version_info

KINDS = {"version": "{}.yaml", "installer": "{}.installer.yaml", "defaultLocale": "{}.locale.en-US.yaml"}
SCHEMAS = {"version": "manifest.version.1.10.0.json", "installer": "manifest.installer.1.10.0.json",
           "defaultLocale": "manifest.defaultLocale.1.10.0.json"}
ARCH = {"x64": "win64", "x86": "win32"}
SCOPE_SWITCH = {"user": "/CurrentUser", "machine": "/AllUsers"}
SCOPE_RECORDED = {"user": "CurrentUser", "machine": "AllUsers"}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def load(args):
    documents = {}
    for kind, pattern in KINDS.items():
        path = os.path.join(args.manifests, pattern.format(args.id))
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
        with open(os.path.join(args.schemas, SCHEMAS[kind]), encoding="utf-8") as f:
            schema = json.load(f)
        validator = jsonschema.validators.validator_for(schema)(schema, format_checker=jsonschema.FormatChecker())
        errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(document)]
        check(not errors, f"{os.path.basename(path)} is valid against {SCHEMAS[kind]} {errors or ''}")
        check(document.get("ManifestType") == kind, f"{os.path.basename(path)} is the {kind} manifest")
        check(document.get("PackageIdentifier") == args.id and document.get("PackageVersion") == args.version,
              f"{os.path.basename(path)} names {args.id} {args.version}")
        documents[kind] = document
    return documents


def recorded(paths):
    entries = {}
    for path in paths or []:
        with open(path, encoding="utf-8") as f:
            for line in f:
                scope, name, value = line.rstrip("\r\n").split("|", 2)
                entries.setdefault(scope, {})[name] = value
    return entries


def main():
    p = argparse.ArgumentParser(fromfile_prefix_chars="@")
    for name in ("manifests", "schemas", "installers", "id", "version", "product", "publisher", "url",
                 "description", "copyright", "license"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--epoch", type=int, required=True)
    p.add_argument("--entries", action="append")
    args = p.parse_args()
    if not os.path.isdir(args.schemas):
        sys.exit(f"FAIL the published schemas are not in {args.schemas}")

    documents = load(args)
    installer = documents["installer"]
    locale = documents["defaultLocale"]
    check(documents["version"].get("DefaultLocale") == locale.get("PackageLocale") == "en-US", "default locale en-US")
    check(locale.get("Publisher") == args.publisher and locale.get("PackageName") == args.product,
          f"publisher {args.publisher!r} and name {args.product!r} ({locale.get('Publisher')!r}, {locale.get('PackageName')!r})")
    check(installer.get("InstallerType") == "nullsoft" and installer.get("UpgradeBehavior") == "install",
          "a nullsoft installer that upgrades by installing")
    check((locale.get("License"), locale.get("Copyright"), locale.get("ShortDescription"))
          == (args.license, args.copyright, args.description), "licence, copyright and description")
    release = time.strftime("%Y-%m-%d", time.gmtime(args.epoch))
    check(installer.get("ReleaseDate") == release, f"released on {release}, the build's date ({installer.get('ReleaseDate')})")

    apps = installer.get("AppsAndFeaturesEntries") or [{}]
    expected_entry = {"DisplayName": args.product, "Publisher": args.publisher, "DisplayVersion": args.version,
                      "ProductCode": installer.get("ProductCode")}
    check(apps == [expected_entry], f"one Apps entry {expected_entry} ({apps})")

    built = {os.path.basename(f): f for f in glob.glob(os.path.join(args.installers, "*-setup.exe"))}
    seen = set()
    for entry in installer.get("Installers", []):
        name = entry["InstallerUrl"].rsplit("/", 1)[-1]
        what = f"{entry['Architecture']} {entry.get('Scope')}"
        check(entry["InstallerUrl"] == f"{args.url.rstrip('/')}/{name}", f"{what}: published under {args.url}")
        if not check(name in built, f"{what}: {name} was built"):
            continue
        with open(built[name], "rb") as f:
            data = f.read()
        check(entry["InstallerSha256"] == hashlib.sha256(data).hexdigest().upper(), f"{what}: the SHA-256 of {name}")
        check(PeFile(data).arch == ARCH.get(entry["Architecture"]), f"{what}: {name} is a {entry['Architecture']} program")
        strings = version_info(next(iter(PeFile(data).resources(RT_VERSION).values())))[2]
        check(strings.get("ProductVersion") == args.version and strings.get("CompanyName") == args.publisher,
              f"{what}: {name} is version {args.version} by {args.publisher!r}")
        check((entry.get("InstallerSwitches") or {}).get("Custom") == SCOPE_SWITCH.get(entry.get("Scope")),
              f"{what}: the scope's switch {SCOPE_SWITCH.get(entry.get('Scope'))}")
        seen.add((entry["Architecture"], entry.get("Scope")))
    expected = {(ARCH_ID, scope) for ARCH_ID, tag in ARCH.items() for scope in SCOPE_SWITCH
                if any(f"-{tag}-" in n for n in built)}
    check(seen == expected, f"an entry per architecture built and scope {sorted(expected)} ({sorted(seen)})")

    entries = recorded(args.entries)
    if args.entries:
        for scope in SCOPE_SWITCH:
            wrote = entries.get(SCOPE_RECORDED[scope], {})
            check(wrote == expected_entry,
                  f"the installer, for scope {scope}, wrote the Apps entry the manifest names ({wrote})")
    print(f"{len(failures)} failure(s)" if failures else "manifests checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

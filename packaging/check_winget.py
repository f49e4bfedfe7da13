#!/usr/bin/env python3
"""Checks the package manager's manifests: each of the three files against its published schema,
and every hash, version and identity against the built installers (setup programs and Windows
Installer packages) and, when given, against what they wrote into the Apps list under Wine
(--entries: "scope|value name|value" lines; scope CurrentUser or AllUsers for the setup program,
Msi for the package). Prints each failure; exits 1 if there was one.

    check_winget.py --manifests DIR --schemas DIR --installers DIR [--entries FILE]...
        @winget.args (what winget_manifests.py was given: --id, --version, --url, --epoch...)"""
import argparse
import glob
import hashlib
import json
import os
import subprocess
import sys
import time

import jsonschema
import yaml

from checks import check, summary
from pe_resources import RT_VERSION, PeFile, version_info

KINDS = {"version": "{}.yaml", "installer": "{}.installer.yaml", "defaultLocale": "{}.locale.en-US.yaml"}
SCHEMAS = {"version": "manifest.version.1.10.0.json", "installer": "manifest.installer.1.10.0.json",
           "defaultLocale": "manifest.defaultLocale.1.10.0.json"}
ARCH = {"x64": "win64", "x86": "win32"}
SCOPE_SWITCH = {"user": "/CurrentUser", "machine": "/AllUsers"}
SCOPE_RECORDED = {"user": "CurrentUser", "machine": "AllUsers"}
SETUP_CODE = "QuorvexV3_SysTray"
URLS = {"PublisherUrl": "publisher_url", "PackageUrl": "package_url", "LicenseUrl": "license_url"}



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


EXPECTED_CODES = [{"InstallerReturnCode": 1, "ReturnResponse": "cancelledByUser"},
                  {"InstallerReturnCode": 2, "ReturnResponse": "packageInUse"},
                  {"InstallerReturnCode": 3, "ReturnResponse": "alreadyInstalled"}]


def msi_property(path, name):
    table = subprocess.run(["msiinfo", "export", path, "Property"], check=True, capture_output=True, text=True).stdout
    values = dict(line.split("\t", 1) for line in table.splitlines()[3:] if "\t" in line)
    return values.get(name)


def apps(args, code, **more):
    return {"DisplayName": args.product, "Publisher": args.publisher, "DisplayVersion": args.version,
            "ProductCode": code, **more}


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
    for name in ("publisher-url", "package-url", "license-url"):
        p.add_argument("--" + name, default="")
    args = p.parse_args()
    if not os.path.isdir(args.schemas):
        sys.exit(f"FAIL the published schemas are not in {args.schemas}")

    documents = load(args)
    installer = documents["installer"]
    locale = documents["defaultLocale"]
    check(documents["version"].get("DefaultLocale") == locale.get("PackageLocale") == "en-US", "default locale en-US")
    check(locale.get("Publisher") == args.publisher and locale.get("PackageName") == args.product,
          f"publisher {args.publisher!r} and name {args.product!r} ({locale.get('Publisher')!r}, {locale.get('PackageName')!r})")
    check(installer.get("UpgradeBehavior") == "install", "every installer upgrades by installing")
    check((locale.get("License"), locale.get("Copyright"), locale.get("ShortDescription"))
          == (args.license, args.copyright, args.description), "licence, copyright and description")
    for key, option in URLS.items():
        given = getattr(args, option)
        check(locale.get(key) == (given or None), f"{key} {given or '(none given)'} ({locale.get(key)})")
    release = time.strftime("%Y-%m-%d", time.gmtime(args.epoch))
    check(installer.get("ReleaseDate") == release, f"released on {release}, the build's date ({installer.get('ReleaseDate')})")

    built = {os.path.basename(f): f for pattern in ("*-setup.exe", "*.msi")
             for f in glob.glob(os.path.join(args.installers, pattern))}
    seen = set()
    # What each entry says it installs, by the scope key its Apps entry is recorded under.
    apps_entries = {}
    for entry in installer.get("Installers", []):
        name = entry["InstallerUrl"].rsplit("/", 1)[-1]
        kind = entry.get("InstallerType")
        what = f"{entry['Architecture']} {entry.get('Scope')} {kind}"
        check(entry["InstallerUrl"] == f"{args.url.rstrip('/')}/{name}", f"{what}: published under {args.url}")
        if not check(name in built, f"{what}: {name} was built"):
            continue
        with open(built[name], "rb") as f:
            data = f.read()
        check(entry["InstallerSha256"] == hashlib.sha256(data).hexdigest().upper(), f"{what}: the SHA-256 of {name}")
        check(ARCH.get(entry["Architecture"]) in name, f"{what}: {name} is for {entry['Architecture']}")
        if name.endswith(".msi"):
            check(kind == "msi" and entry.get("Scope") == "machine", f"{what}: a Windows Installer package for everyone")
            code = msi_property(built[name], "ProductCode")
            expected_entry = apps(args, code, UpgradeCode=msi_property(built[name], "UpgradeCode"), InstallerType="msi")
            check(msi_property(built[name], "ProductVersion") == args.version, f"{what}: {name} is version {args.version}")
            check(not entry.get("InstallerSwitches") and not entry.get("ExpectedReturnCodes"),
                  f"{what}: Windows Installer's own switches and exit codes")
            apps_entries[(entry["Architecture"], "Msi")] = expected_entry
        else:
            check(kind == "nullsoft", f"{what}: {name} is the setup program")
            code = SETUP_CODE
            expected_entry = apps(args, code)
            check(PeFile(data).arch == ARCH.get(entry["Architecture"]), f"{what}: {name} is a {entry['Architecture']} program")
            strings = version_info(next(iter(PeFile(data).resources(RT_VERSION).values())))[2]
            check(strings.get("ProductVersion") == args.version and strings.get("CompanyName") == args.publisher,
                  f"{what}: {name} is version {args.version} by {args.publisher!r}")
            check((entry.get("InstallerSwitches") or {}).get("Custom") == SCOPE_SWITCH.get(entry.get("Scope")),
                  f"{what}: the scope's switch {SCOPE_SWITCH.get(entry.get('Scope'))}")
            check(entry.get("ExpectedReturnCodes") == EXPECTED_CODES, f"{what}: the setup program's exit codes")
            apps_entries[(entry["Architecture"], SCOPE_RECORDED[entry.get("Scope")])] = expected_entry
        check(entry.get("ProductCode") == code, f"{what}: product code {code}")
        check(entry.get("AppsAndFeaturesEntries") == [expected_entry],
              f"{what}: one Apps entry {expected_entry} ({entry.get('AppsAndFeaturesEntries')})")
        seen.add((entry["Architecture"], entry.get("Scope"), kind))
    expected = {(arch_id, scope, "nullsoft") for arch_id, tag in ARCH.items() for scope in SCOPE_SWITCH
                if f"QuorvexV3_SysTray-{args.version}-{tag}-setup.exe" in built}
    expected |= {(arch_id, "machine", "msi") for arch_id, tag in ARCH.items()
                 if f"QuorvexV3_SysTray-{args.version}-{tag}.msi" in built}
    check(seen == expected, f"an entry per architecture built, scope and kind {sorted(expected)} ({sorted(seen)})")

    # What the installers wrote under Wine, beside what the manifest says they write.
    for scope, wrote in recorded(args.entries).items():
        named = [e for (arch, key), e in apps_entries.items() if key == scope]
        check(bool(named) and all({k: e[k] for k in wrote} == wrote for e in named) and
              all(k in wrote for k in ("DisplayName", "Publisher", "DisplayVersion", "ProductCode")),
              f"the installer, recorded as {scope}, wrote the Apps entry the manifest names ({wrote})")
    return summary("manifests checked")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the Windows package manager's multi-file manifests (version 1.10.0) for the installers
given: the version file, the installer file (an entry per architecture and scope) and the
default-locale file (en-US).

    winget_manifests.py --out DIR --installer FILE [--installer FILE] --url BASE
        --id ID --version V --product NAME --publisher NAME --description TEXT
        --copyright TEXT --license NAME --epoch SECONDS
    (or any of them from a file, one a line: @FILE)

Each installer's URL is BASE/<file name>; its architecture comes from its name (-win64-, -win32-).
The release date is the day of --epoch (UTC), the time the build was made from."""
import argparse
import hashlib
import os
import time

import yaml

MANIFEST_VERSION = "1.10.0"
SCHEMA = "https://aka.ms/winget-manifest.{}.1.10.0.schema.json"
ARCHITECTURES = {"win64": "x64", "win32": "x86"}
# The installer's switch per scope, and what the Apps list calls it (the uninstall key's name).
SCOPES = [("user", "/CurrentUser"), ("machine", "/AllUsers")]
PRODUCT_CODE = "QuorvexV3_SysTray"
# Windows 7 SP1, the oldest the program's manifest names.
MINIMUM_OS = "6.1.7601.0"
# The installer's exit codes beside success (packaging/scope.nsh, NSIS's own).
RETURN_CODES = [(1, "cancelledByUser"), (2, "packageInUse"), (3, "alreadyInstalled")]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest().upper()


def architecture(path):
    for tag, arch in ARCHITECTURES.items():
        if f"-{tag}-" in os.path.basename(path):
            return arch
    raise SystemExit(f"{path}: no -win64- or -win32- in its name")


def write(path, kind, document):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(f"# yaml-language-server: $schema={SCHEMA.format(kind)}\n")
        yaml.safe_dump(document, f, sort_keys=False, allow_unicode=True, width=1000)


def main():
    p = argparse.ArgumentParser(fromfile_prefix_chars="@")
    p.add_argument("--out", required=True)
    p.add_argument("--installer", action="append", required=True)
    for name in ("url", "id", "version", "product", "publisher", "description", "copyright", "license"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--epoch", type=int, required=True)
    a = p.parse_args()

    common = {"PackageIdentifier": a.id, "PackageVersion": a.version}
    installers = []
    for path in sorted(a.installer, key=architecture, reverse=True):
        for scope, switch in SCOPES:
            entry = {
                "Architecture": architecture(path),
                "Scope": scope,
                "InstallerUrl": f"{a.url.rstrip('/')}/{os.path.basename(path)}",
                "InstallerSha256": sha256(path),
                "InstallerSwitches": {"Custom": switch},
            }
            if scope == "machine":
                # It starts unelevated and asks for elevation itself.
                entry["ElevationRequirement"] = "elevatesSelf"
            installers.append(entry)

    os.makedirs(a.out, exist_ok=True)
    base = os.path.join(a.out, a.id)
    write(base + ".yaml", "version", {**common, "DefaultLocale": "en-US",
                                       "ManifestType": "version", "ManifestVersion": MANIFEST_VERSION})
    write(base + ".installer.yaml", "installer", {
        **common,
        "MinimumOSVersion": MINIMUM_OS,
        "InstallerType": "nullsoft",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "UpgradeBehavior": "install",
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in RETURN_CODES],
        "ReleaseDate": time.strftime("%Y-%m-%d", time.gmtime(a.epoch)),
        "ProductCode": PRODUCT_CODE,
        "AppsAndFeaturesEntries": [{"DisplayName": a.product, "Publisher": a.publisher,
                                    "DisplayVersion": a.version, "ProductCode": PRODUCT_CODE}],
        "Installers": installers,
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    write(base + ".locale.en-US.yaml", "defaultLocale", {
        **common,
        "PackageLocale": "en-US",
        "Publisher": a.publisher,
        "PackageName": a.product,
        "License": a.license,
        "Copyright": a.copyright,
        "ShortDescription": a.description,
        "Moniker": "quorvex-tray",
        "Tags": ["calendar", "tray", "hotkey"],
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the Windows package manager's multi-file manifests (version 1.10.0) for the installers
given: the version file, the installer file (for each architecture an entry per scope for the
setup program, and one for the Windows Installer package) and the default-locale file (en-US).

    winget_manifests.py --out DIR --installer FILE [--installer FILE]... --url BASE
        --id ID --version V --product NAME --publisher NAME --description TEXT
        --copyright TEXT --license NAME --epoch SECONDS
        [--publisher-url URL] [--package-url URL] [--license-url URL]
    (or any of them from a file, one a line: @FILE)

Each installer's URL is BASE/<file name>; its architecture comes from its name (-win64-, -win32-),
its kind from its extension (.exe the setup program, .msi the Windows Installer package, whose
ProductCode and UpgradeCode are read from its Property table with msiinfo).
The release date is the day of --epoch (UTC), the time the build was made from."""
import argparse
import hashlib
import os
import re
import subprocess
import time

import yaml

MANIFEST_VERSION = "1.10.0"
SCHEMA = "https://aka.ms/winget-manifest.{}.1.10.0.schema.json"
ARCHITECTURES = {"win64": "x64", "win32": "x86"}
# The installer's switch per scope, and what the Apps list calls it (the uninstall key's name).
SCOPES = [("user", "/CurrentUser"), ("machine", "/AllUsers")]
# The setup program's uninstall key; the package's are its ProductCode.
PRODUCT_CODE = "QuorvexV3_SysTray"
# Windows 7 SP1, the oldest the program's manifest names.
MINIMUM_OS = "6.1.7601.0"
# The setup program's exit codes beside success (packaging/scope.nsh, NSIS's own). 3, the other
# scope is installed already: of the schema's responses, alreadyInstalled says it (winget words it
# "another version of this application is already installed", as for Windows Installer's 1638),
# and its remedy is the same, to uninstall that one first; custom would say nothing, and
# packageInUse or blockedByPolicy would send the user looking for a running program or a policy.
# The package's codes are Windows Installer's own, which winget knows.
RETURN_CODES = [(1, "cancelledByUser"), (2, "packageInUse"), (3, "alreadyInstalled")]
INSTALL_MODES = ["interactive", "silent", "silentWithProgress"]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest().upper()


def architecture(path):
    for tag, arch in ARCHITECTURES.items():
        if re.search(f"-{tag}[-.]", os.path.basename(path)):
            return arch
    raise SystemExit(f"{path}: no -win64 or -win32 in its name")


def msi_property(path, name):
    table = subprocess.run(["msiinfo", "export", path, "Property"], check=True, capture_output=True, text=True).stdout
    for line in table.splitlines()[3:]:
        key, _, value = line.partition("\t")
        if key == name:
            return value
    raise SystemExit(f"{path}: no {name} in its Property table")


def apps_entry(a, product_code, **more):
    return {"DisplayName": a.product, "Publisher": a.publisher, "DisplayVersion": a.version,
            "ProductCode": product_code, **more}


def setup_entries(a, path):
    for scope, switch in SCOPES:
        entry = {
            "Architecture": architecture(path),
            "InstallerType": "nullsoft",
            "Scope": scope,
            "InstallerUrl": f"{a.url.rstrip('/')}/{os.path.basename(path)}",
            "InstallerSha256": sha256(path),
            "InstallModes": list(INSTALL_MODES),
            "InstallerSwitches": {"Custom": switch},
            "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                    for code, response in RETURN_CODES],
            "ProductCode": PRODUCT_CODE,
            "AppsAndFeaturesEntries": [apps_entry(a, PRODUCT_CODE)],
        }
        if scope == "machine":
            # It starts unelevated and asks for elevation itself.
            entry["ElevationRequirement"] = "elevatesSelf"
        yield entry


def package_entry(a, path):
    code = msi_property(path, "ProductCode")
    return {
        "Architecture": architecture(path),
        "InstallerType": "msi",
        "Scope": "machine",
        "InstallerUrl": f"{a.url.rstrip('/')}/{os.path.basename(path)}",
        "InstallerSha256": sha256(path),
        "InstallModes": list(INSTALL_MODES),
        "ProductCode": code,
        "AppsAndFeaturesEntries": [apps_entry(a, code, UpgradeCode=msi_property(path, "UpgradeCode"), InstallerType="msi")],
    }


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
    for name in ("publisher-url", "package-url", "license-url"):
        p.add_argument("--" + name, default="")
    a = p.parse_args()

    common = {"PackageIdentifier": a.id, "PackageVersion": a.version}
    installers = []
    # x64 before x86, the setup program's scopes before the package.
    for path in sorted(a.installer, key=lambda p: (architecture(p) != "x64", p.endswith(".msi"))):
        installers += [package_entry(a, path)] if path.endswith(".msi") else list(setup_entries(a, path))

    os.makedirs(a.out, exist_ok=True)
    base = os.path.join(a.out, a.id)
    write(base + ".yaml", "version", {**common, "DefaultLocale": "en-US",
                                       "ManifestType": "version", "ManifestVersion": MANIFEST_VERSION})
    write(base + ".installer.yaml", "installer", {
        **common,
        "MinimumOSVersion": MINIMUM_OS,
        "UpgradeBehavior": "install",
        "ReleaseDate": time.strftime("%Y-%m-%d", time.gmtime(a.epoch)),
        "Installers": installers,
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    # The addresses only when the release gives them.
    urls = {key: value for key, value in (("PublisherUrl", a.publisher_url), ("PackageUrl", a.package_url),
                                          ("LicenseUrl", a.license_url)) if value}
    write(base + ".locale.en-US.yaml", "defaultLocale", {
        **common,
        "PackageLocale": "en-US",
        "Publisher": a.publisher,
        **{k: v for k, v in urls.items() if k == "PublisherUrl"},
        "PackageName": a.product,
        **{k: v for k, v in urls.items() if k == "PackageUrl"},
        "License": a.license,
        **{k: v for k, v in urls.items() if k == "LicenseUrl"},
        "Copyright": a.copyright,
        "ShortDescription": a.description,
        "Moniker": "quorvex-tray",
        "Tags": ["calendar", "tray", "hotkey"],
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks a built package from Linux: the portable ZIP's layout (as the program looks for its
icons), the program's version resource and manifest, and the installer's architecture and
version. Prints each failure; exits 1 if there was one."""
import argparse
import sys
import xml.etree.ElementTree as ET
import zipfile

from checks import check, summary
from pe_resources import RT_MANIFEST, RT_VERSION, PeFile, version_info

TOP = "QuorvexV3_SysTray/"
EXE = "QuorvexV3_SysTray.exe"
WINDOWS_GUI = 2
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}



def check_zip(path):
    with zipfile.ZipFile(path) as archive:
        files = {n for n in archive.namelist() if not n.endswith("/")}
        expected = {TOP + EXE, TOP + "README.txt", TOP + "LICENSE.txt"}
        expected |= {f"{TOP}icons/quorvex{day}.ico" for day in range(1, 32)}
        check(files == expected, f"{path}: exactly the program, icons/quorvex1..31.ico, README.txt, LICENSE.txt"
              + (f" (missing {sorted(expected - files)}, extra {sorted(files - expected)})" if files != expected else ""))
        bad_icons = [n for n in files & expected if n.endswith(".ico") and archive.read(n)[:4] != b"\0\0\1\0"]
        check(not bad_icons, f"every day icon is an icon file {bad_icons or ''}")
        check(b"MIT License" in archive.read(TOP + "LICENSE.txt"), "LICENSE.txt is the MIT licence")
        readme = archive.read(TOP + "README.txt")
        check(b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b""), "README.txt has Windows line ends")
        return PeFile(archive.read(TOP + EXE))


def check_program(program, args):
    check(program.arch == args.arch, f"the program is a {args.arch} executable (it is {program.arch})")
    check(program.subsystem == WINDOWS_GUI, "the program is a GUI program")

    versions = program.resources(RT_VERSION)
    check(len(versions) == 1, "one version resource")
    quad = tuple(int(p) for p in args.version.split(".")) + (0,)
    file_version, product_version, strings = version_info(next(iter(versions.values())))
    check(file_version == quad and product_version == quad,
          f"file and product version {quad} (are {file_version}, {product_version})")
    for name, value in [("ProductName", args.product), ("CompanyName", args.publisher),
                        ("FileDescription", args.description),
                        ("LegalCopyright", args.copyright), ("FileVersion", args.version),
                        ("ProductVersion", args.version), ("OriginalFilename", EXE)]:
        check(strings.get(name) == value, f"{name} is {value!r} (is {strings.get(name)!r})")

    manifests = program.resources(RT_MANIFEST)
    check(list(k[0] for k in manifests) == [1], "one manifest, the process manifest (id 1)")
    if not manifests:
        return
    root = ET.fromstring(next(iter(manifests.values())))
    def local(tag): return tag.rsplit("}", 1)[-1]
    elements = {}
    for e in root.iter():
        elements.setdefault(local(e.tag), []).append(e)
    levels = [e.get("level") for e in elements.get("requestedExecutionLevel", [])]
    check(levels == ["asInvoker"], f"runs asInvoker (levels {levels})")
    os_ids = {e.get("Id") for e in elements.get("supportedOS", [])}
    check(os_ids == set(SUPPORTED_OS), f"supports Windows 7 to 11 (ids {sorted(os_ids)})")
    awareness = [e.text.replace(" ", "").split(",") for e in elements.get("dpiAwareness", [])]
    check(awareness == [["PerMonitorV2", "PerMonitor"]], f"dpiAwareness PerMonitorV2, else PerMonitor ({awareness})")
    aware = [e.text.strip() for e in elements.get("dpiAware", [])]
    check(aware == ["true/pm"], f"dpiAware true/pm for systems before Windows 10 ({aware})")


def check_installer(path, args):
    with open(path, "rb") as f:
        installer = PeFile(f.read())
    check(installer.arch == args.arch, f"{path}: a {args.arch} executable (it is {installer.arch})")
    versions = installer.resources(RT_VERSION)
    strings = version_info(next(iter(versions.values())))[2] if versions else {}
    check(strings.get("ProductVersion") == args.version and strings.get("ProductName") == args.product,
          f"the installer names {args.product} {args.version} ({strings.get('ProductName')} {strings.get('ProductVersion')})")
    check(strings.get("CompanyName") == args.publisher and strings.get("LegalCopyright") == args.copyright,
          f"the installer's publisher is {args.publisher!r} ({strings.get('CompanyName')!r}, {strings.get('LegalCopyright')!r})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--installer")
    parser.add_argument("--arch", required=True, choices=["win32", "win64"])
    for name in ("version", "product", "publisher", "description", "copyright"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    check_program(check_zip(args.zip), args)
    if args.installer:
        check_installer(args.installer, args)
    return summary("package checked")


if __name__ == "__main__":
    sys.exit(main())

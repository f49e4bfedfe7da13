#!/usr/bin/env python3
"""The texts that the program, its installers, the test bed and the benchmarks must agree on.

  check_shared_texts.py [--root DIR]   fails when a copy of a shared text differs from its source
  check_shared_texts.py self-test      each copy changed in turn, in a copy of the files: each fails

Each text has one source, named below; the builds take what they can from it (CMake hands the
product name, publisher, version and description to the installers, the Windows Installer
package and the tests' environment). Where a language of its own must write the text again (the
custom action's C++, NSIS, WiX, the test bed's and the benchmarks' code and scripts), the copy is
listed here and compared. The window title is also looked for everywhere it is quoted, so that a
new copy cannot be added without a place in this table. Standard library only.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CPP = "cpp"      # a C++ literal: \\ is one backslash
PLAIN = "plain"  # CMake, NSIS, WiX, shell: as written


def read_one(root, path, pattern):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        found = re.findall(pattern, f.read(), re.MULTILINE)
    if len(found) != 1:
        raise LookupError(f"{path}: the source /{pattern}/ matches {len(found)} times, not once")
    return found[0]


def sources(root):
    """Each shared text from its one source."""
    program_id = read_one(root, "CMakeLists.txt", r"^project\((\w+)")
    publisher = read_one(root, "cmake/product.cmake", r'^set\(QVX_PUBLISHER "([^"]*)"\)')
    copyright_ = read_one(root, "cmake/product.cmake", r'^set\(QVX_COPYRIGHT "([^"]*)"\)')
    run_key = read_one(root, "packaging/product.nsh", r'^!define RUN_KEY "([^"]*)"')
    uninstall = read_one(root, "packaging/product.nsh", r'^!define UNINSTALL_KEY "([^"]*)"')
    return {
        "window title": read_one(root, "main_window/form_quorv_caller.h",
                                 r'kMainWindowTitle\[\] = "([^"]*)"'),
        "program id": program_id,
        "product name": read_one(root, "cmake/product.cmake", r'^set\(QVX_PRODUCT_NAME "([^"]*)"\)'),
        "copyright": copyright_.replace("${QVX_PUBLISHER}", publisher),
        "description": read_one(root, "CMakeLists.txt", r'^\s+DESCRIPTION "([^"]*)"'),
        "Run key": run_key,
        "Uninstall key": uninstall.replace("${PROGRAM_ID}", program_id),
        "remembered key": "Software\\" + program_id,
        "upgrade code": "{" + read_one(root, "packaging/CMakeLists.txt", r"^set\(QVX_UPGRADE_CODE ([0-9a-f-]+)\)").upper() + "}",
        "options key": "\\".join(
            read_one(root, "calendar_interface/calendar_ids.h", rf'{name}\[\] = u"([^"]*)"').replace("\\\\", "\\")
            for name in ("kSettingsRoot", "kSettingsApplication", "kSettingsSection")),
    }


# (text, file, kind, pattern whose group is a copy of the text, or of its beginning with "prefix").
COPIES = [
    ("window title", "packaging/msi/running_copy.cpp", CPP, r'kMainTitle\[\] = L"([^"]*)"'),
    ("window title", "packaging/product.nsh", PLAIN, r'^!define MAIN_TITLE "([^"]*)"'),
    ("window title", "tests/testbed/lib/top_windows.h", CPP, r'kMainTitle\[\] = L"([^"]*)"'),
    ("window title", "tests/win32/win32_layer_test.cpp", CPP, r'FindOtherWindow\("([^"]*)"\)'),
    ("window title", "tests/win32/win32_layer_test.cpp", CPP, r'std::string\(title\), std::string\("([^"]*)"\)'),
    ("window title", "benchmarks/bench_common.sh", PLAIN, r"^bench_main_title=(\S+)$"),
    ("program id", "packaging/product.nsh", PLAIN, r'^!define PROGRAM_ID "([^"]*)"'),
    ("program id", "packaging/msi/QuorvexV3_SysTray.wxs", PLAIN, r'CurrentVersion\\Run" Name="([^"]*)"'),
    ("program id", "tests/install/installation.h", CPP, r'kRunValueName\[\] = L"([^"]*)"'),
    ("product name", "tests/install/installation.h", CPP, r'kProductName\[\] = L"([^"]*)"'),
    ("copyright", "LICENSE", PLAIN, r"^(Copyright .*)$"),
    ("description", "calendar_link/hot_key_text.cpp", CPP, r'return u"(.*) \(" \+ hotKeyText'),
    ("Run key", "packaging/msi/QuorvexV3_SysTray.wxs", PLAIN, r'<RegistryValue Root="HKLM" Key="([^"]*)" Name="[^"]*"\s+Type="string" Value="&quot;'),
    ("Run key", "tests/install/installation.h", CPP, r'kRunKey\[\] = L"([^"]*)"'),
    ("Uninstall key", "tests/install/installation.h", CPP, r'kUninstallKey\[\] = L"([^"]*)"'),
    ("Uninstall key", "common/setup_entry.h", CPP, r'kSetupUninstallKey\[\] = L"([^"]*)"'),
    ("remembered key", "packaging/msi/QuorvexV3_SysTray.wxs", PLAIN, r'Key="([^"]*)" Name="(?:AutoStart|InstallFolder)"'),
    ("remembered key", "tests/install/msi_session.h", CPP, r'kRememberedKey\[\] = L"([^"]*)"'),
    ("upgrade code", "README.md", PLAIN, r"^`(\{[0-9A-F-]+\})`: a 64-bit package replaces"),
    ("options key", "tests/e2e/hostile_settings_test.cpp", CPP, r'RegOpenKeyExW\(HKEY_CURRENT_USER, L"([^"]*)"'),
]
# Where the window title may be quoted: its source and the copies above. A title in quotes
# anywhere else is a copy that nothing compares.
TITLE_QUOTED = r'(?:"|L"|\btitle=){}(?:"|$)'


def unescape(kind, text):
    return text.replace("\\\\", "\\") if kind == CPP else text


def check(root):
    faults = []
    try:
        texts = sources(root)
    except (LookupError, OSError) as e:
        return [f"check_shared_texts: {e}"]
    for text, path, kind, pattern in COPIES:
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                content = f.read()
        except OSError as e:
            faults.append(f"{path}: {e.strerror}")
            continue
        found = re.findall(pattern, content, re.MULTILINE)
        if not found:
            faults.append(f"{path}: no copy of the {text} where /{pattern}/ looks for it")
        for copy in found:
            if unescape(kind, copy) != texts[text]:
                faults.append(f"{path}: the {text} is \"{unescape(kind, copy)}\"; its source says \"{texts[text]}\"")
    listed = {"main_window/form_quorv_caller.h"} | {path for text, path, _, _ in COPIES if text == "window title"}
    quoted = re.compile(TITLE_QUOTED.format(re.escape(texts["window title"])), re.MULTILINE)
    tracked = subprocess.run(["git", "ls-files", "-z"], cwd=root, capture_output=True, text=True).stdout
    for path in sorted(p for p in tracked.split("\0") if p):
        if path in listed or path.endswith(".md") or not os.path.isfile(os.path.join(root, path)):
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                if quoted.search(f.read()):
                    faults.append(f"{path}: quotes the window title, a copy this check does not compare; "
                                  "use the source's constant or add the place to COPIES")
        except UnicodeDecodeError:
            pass
    return faults


def self_test():
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    failures = []

    def expect(what, ok):
        print(("ok:     " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "tree")
        files = {"CMakeLists.txt", "cmake/product.cmake", "packaging/CMakeLists.txt", "packaging/product.nsh",
                 "main_window/form_quorv_caller.h",
                 "calendar_interface/calendar_ids.h"} | {path for _, path, _, _ in COPIES}
        for path in files:
            os.makedirs(os.path.dirname(os.path.join(copy, path)), exist_ok=True)
            shutil.copyfile(os.path.join(root, path), os.path.join(copy, path))
        subprocess.run(["git", "init", "-q"], cwd=copy, check=True)
        subprocess.run(["git", "add", "."], cwd=copy, check=True)
        expect("the tree's texts agree", check(copy) == [])

        # Each copy changed in turn.
        for text, path, _, pattern in COPIES:
            full = os.path.join(copy, path)
            with open(full, encoding="utf-8") as f:
                original = f.read()
            match = re.search(pattern, original, re.MULTILINE)
            changed = original[:match.start(1)] + match.group(1) + "X" + original[match.end(1):]
            with open(full, "w", encoding="utf-8") as f:
                f.write(changed)
            expect(f"fails: the {text} changed in {path}", any(path in fault for fault in check(copy)))
            with open(full, "w", encoding="utf-8") as f:
                f.write(original)
        # A source changed alone leaves every copy behind.
        source = os.path.join(copy, "main_window/form_quorv_caller.h")
        with open(source, encoding="utf-8") as f:
            original = f.read()
        with open(source, "w", encoding="utf-8") as f:
            f.write(original.replace('kMainWindowTitle[] = "', 'kMainWindowTitle[] = "New'))
        expect("fails: the title's source changed alone", len(check(copy)) >= 5)
        with open(source, "w", encoding="utf-8") as f:
            f.write(original)
        # A new quoted copy of the title.
        stray = os.path.join(copy, "tests/e2e/new_test.cpp")
        with open(stray, "w", encoding="utf-8") as f:
            f.write('const wchar_t kTitle[] = L"' + sources(copy)["window title"] + '";\n')
        subprocess.run(["git", "add", "."], cwd=copy, check=True)
        expect("fails: a new copy of the title that is not compared",
               any("tests/e2e/new_test.cpp" in fault for fault in check(copy)))
        os.remove(stray)
        subprocess.run(["git", "add", "-A"], cwd=copy, check=True)
        expect("the tree's texts agree again", check(copy) == [])

    print(f"check_shared_texts self-test: {len(failures)} failed")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["self-test"]:
        return self_test()
    if len(argv) == 3 and argv[1] == "--root":
        root = argv[2]
    elif len(argv) == 1:
        root = os.getcwd()
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

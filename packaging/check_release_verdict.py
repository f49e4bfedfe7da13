#!/usr/bin/env python3
"""Checks tools/package.sh's verdict (release_verdict.py) as package.sh runs it: a table of
download addresses, each without and with --draft, and the project's default address in an
arguments file like the build's. Prints each failure; exits 1 if there was one.

    check_release_verdict.py DEFAULT_URL"""
import os
import subprocess
import sys
import tempfile

from checks import check, summary

VERDICT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "release_verdict.py")

# (address, whether it is a placeholder)
CASES = [
    ("https://example.com/QuorvexV3_SysTray/releases/3.0.0", True),
    ("https://downloads.example.org/qvx/3.0.0", True),
    ("https://EXAMPLE.NET./qvx/3.0.0", True),
    ("https://releases.quorvex.test/3.0.0", True),
    ("http://localhost:8080/3.0.0", True),
    ("https://github.com/quorvex/QuorvexV3_SysTray/releases/download/v3.0.0", False),
    ("https://myexample.com/qvx/3.0.0", False),
    ("https://example.com.quorvex.net/3.0.0", False),
]


def run(*arguments):
    """package.sh's last line and exit code from the verdict."""
    done = subprocess.run([sys.executable, VERDICT, *arguments], capture_output=True, text=True)
    lines = done.stdout.splitlines()
    return (lines[-1] if lines else ""), done.returncode


def expect(arguments, refused, draft, what):
    line, code = run(*arguments)
    if refused and not draft:
        wanted = ("package: not publishable", 1)
    elif refused:
        wanted = ("package: a draft, not publishable", 0)
    else:
        wanted = ("package: publishable", 0)
    check(line.startswith(wanted[0]) and code == wanted[1], f"{what}: {wanted[0]!r}, exit code {wanted[1]} ({line!r}, {code})")


def main():
    for url, refused in CASES:
        for draft in (False, True):
            arguments = [f"--url={url}"] + (["--draft"] if draft else [])
            expect(arguments, refused, draft, f"{url}{' --draft' if draft else ''}")
    # The default, in an arguments file with the build's other options, as package.sh passes it.
    default = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        args_file = os.path.join(tmp, "winget.args")
        with open(args_file, "w", encoding="utf-8") as f:
            f.write(f"--url={default}\n--id=QuorvexV3.SysTray\n--version=3.0.0\n--product=Quorvex System Tray\n")
        expect(["@" + args_file], True, False, f"the default, {default}")
        expect(["@" + args_file, "--draft"], True, True, f"the default, {default}, --draft")
    return summary("package.sh's verdict checked")


if __name__ == "__main__":
    sys.exit(main())

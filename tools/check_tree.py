#!/usr/bin/env python3
"""The working tree's two rules, for the test command (tools/test.sh).

  check_tree.py snapshot FILE   records the tree's state: every path git status names (ignored
                                files aside) with its content's hash
  check_tree.py compare FILE    fails when the tree is not as FILE recorded it: a change made
                                since, not a developer's own work from before
  check_tree.py products        fails when a tracked file is a build product (an executable, a
                                DLL, an object, a library, Python byte code, a package or a
                                Windows Installer table's export), by name or by its first bytes
  check_tree.py self-test       each check against a repository of its own with its fault planted

Run from anywhere inside the repository. Standard library only.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

# Names of what a compiler, a linker, Python or a packager writes.
PRODUCT_SUFFIXES = (".exe", ".dll", ".o", ".obj", ".a", ".lib", ".so", ".pyc", ".pyo", ".pdb",
                    ".msi", ".msm", ".msp", ".mst", ".cab", ".idt", ".res")
# msiinfo export writes a table's streams as <Table>.<Name> into a folder named after the table.
STREAM_TABLES = ("Binary", "Icon")
# First bytes: a PE (MZ) or ELF executable or DLL, an ar library, an OLE compound file (a
# Windows Installer package, a transform, a patch).
MAGICS = ((b"MZ", "a Windows executable or DLL (MZ header)"),
          (b"\x7fELF", "an ELF executable, library or object"),
          (b"!<arch>\n", "a static library (ar archive)"),
          (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "an OLE compound file (a Windows Installer package)"))


def git(*args, cwd=None):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True).stdout


def top(cwd=None):
    return git("rev-parse", "--show-toplevel", cwd=cwd).decode().strip()


def state(root):
    """'status path hash' for each path git status names (untracked files one by one)."""
    out = git("status", "--porcelain=v1", "-z", "--untracked-files=all", "--ignore-submodules=none", cwd=root)
    entries = out.split(b"\0")
    lines = []
    i = 0
    while i < len(entries):
        entry = entries[i].decode("utf-8", "surrogateescape")
        i += 1
        if not entry:
            continue
        code, path = entry[:2], entry[3:]
        if code[0] in "RC":  # a rename's source follows
            i += 1
        full = os.path.join(root, path)
        if os.path.isfile(full) and not os.path.islink(full):
            with open(full, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
        elif os.path.islink(full):
            digest = "link:" + os.readlink(full)
        else:
            digest = "-"
        lines.append(f"{code} {path} {digest}")
    return sorted(lines)


def pyc_magic(head):
    # CPython's byte code starts with a two-byte version number, then "\r\n"; 3.x are 3000-3999.
    return len(head) >= 4 and head[2:4] == b"\r\n" and 2900 <= int.from_bytes(head[:2], "little") < 4000


def product_reason(root, path):
    name = os.path.basename(path)
    lower = name.lower()
    for suffix in PRODUCT_SUFFIXES:
        if lower.endswith(suffix):
            return f"named as a build product ({suffix})"
    if "__pycache__" in path.split("/"):
        return "in a __pycache__ folder"
    parts = path.split("/")
    if len(parts) >= 2 and parts[-2] in STREAM_TABLES and name.startswith(parts[-2] + "."):
        return f"a stream of a Windows Installer table's export ({parts[-2]}/)"
    full = os.path.join(root, path)
    if os.path.islink(full) or not os.path.isfile(full):
        return None
    with open(full, "rb") as f:
        head = f.read(64)
    for magic, what in MAGICS:
        # A text that happens to start with "MZ" has no NUL in its first bytes; a DOS header has.
        if head.startswith(magic) and (magic != b"MZ" or b"\0" in head):
            return what
    if pyc_magic(head):
        return "Python byte code (CPython's magic number)"
    return None


def products(root):
    paths = git("ls-files", "-z", cwd=root).decode("utf-8", "surrogateescape").split("\0")
    return [(p, r) for p in paths if p for r in [product_reason(root, p)] if r]


def cmd_snapshot(path):
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("".join(line + "\n" for line in state(top())))
    return 0


def cmd_compare(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        before = set(f.read().splitlines())
    after = set(state(top()))
    if before == after:
        return 0
    print("check_tree: the run changed the working tree (git status, ignored files aside):")
    for line in sorted(after - before):
        print("  now:    " + line)
    for line in sorted(before - after):
        print("  before: " + line)
    print("check_tree: what a build or test writes belongs under build/ (or in .gitignore)")
    return 1


def cmd_products():
    found = products(top())
    for path, reason in found:
        print(f"check_tree: {path} is tracked but is {reason}; remove it (git rm --cached) and ignore it")
    return 1 if found else 0


def self_test():
    """Each check on a repository of its own: clean, then with its fault planted."""
    failures = []

    def expect(what, ok):
        print(("ok:     " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    def run(repo, *args):
        return subprocess.run([sys.executable, os.path.abspath(__file__), *args], cwd=repo,
                              capture_output=True, text=True).returncode

    def write(repo, path, data):
        full = os.path.join(repo, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)

    def commit(repo, path, data):
        write(repo, path, data)
        git("add", "-f", path, cwd=repo)
        git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "x", cwd=repo)
        return path

    with tempfile.TemporaryDirectory() as tmp:
        repo = os.path.join(tmp, "repo")
        os.makedirs(repo)
        git("init", "-q", cwd=repo)
        commit(repo, ".gitignore", b"/build/\n")
        commit(repo, "src/main.cpp", b"int main() { return 0; }\n")
        commit(repo, "src/edited.txt", b"as committed\n")
        # A developer's own uncommitted work, from before the run.
        write(repo, "src/edited.txt", b"being edited\n")
        write(repo, "src/new.txt", b"not yet added\n")
        snap = os.path.join(tmp, "snapshot")

        # The tree as it was.
        run(repo, "snapshot", snap)
        expect("an unchanged tree, a developer's own changes in it, passes", run(repo, "compare", snap) == 0)
        write(repo, "build/out.o", b"\x7fELF")
        expect("a file written where .gitignore ignores it passes", run(repo, "compare", snap) == 0)
        main_cpp = b"int main() { return 0; }\n"
        for what, planted, undo in (
                ("a new file", lambda: write(repo, "stray.log", b"x"), lambda: os.remove(os.path.join(repo, "stray.log"))),
                ("a tracked file changed", lambda: write(repo, "src/main.cpp", b"changed\n"),
                 lambda: write(repo, "src/main.cpp", main_cpp)),
                ("the developer's changed file changed again", lambda: write(repo, "src/edited.txt", b"again\n"),
                 lambda: write(repo, "src/edited.txt", b"being edited\n")),
                ("the developer's new file deleted", lambda: os.remove(os.path.join(repo, "src/new.txt")),
                 lambda: write(repo, "src/new.txt", b"not yet added\n")),
                ("the developer's new file staged", lambda: git("add", "src/new.txt", cwd=repo),
                 lambda: git("reset", "-q", "src/new.txt", cwd=repo))):
            planted()
            expect("fails: " + what, run(repo, "compare", snap) == 1)
            undo()
        expect("after the faults were taken back it passes again", run(repo, "compare", snap) == 0)

        # Tracked build products.
        expect("a tree of sources passes", run(repo, "products") == 0)
        for path, data in (("bin/program.exe", b"text"), ("tools/__pycache__/x.cpython-311.pyc", b"x"),
                           ("lib/libx.a", b"x"), ("pkg/QuorvexV3_SysTray.msi", b"x"),
                           ("Binary/Binary.CloseRunningCopyDll", b"no magic"), ("Icon/Icon.Program.ico", b"\0\0\1\0"),
                           ("data/renamed_dll", b"MZ\x90\0"), ("data/renamed_elf", b"\x7fELF\2\1\1"),
                           ("data/renamed_pyc", (3495).to_bytes(2, "little") + b"\r\n\0\0\0\0"),
                           ("data/renamed_msi", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")):
            commit(repo, path, data)
            expect("fails: tracked " + path, run(repo, "products") == 1)
            git("rm", "-q", "--cached", path, cwd=repo)
            git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "x", cwd=repo)
            os.remove(os.path.join(repo, path))
        expect("a text that starts with MZ is no product",
               product_reason(repo, commit(repo, "docs/notes.txt", b"MZ is the DOS header's mark\r\n")) is None)

    print(f"check_tree self-test: {len(failures)} failed")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "snapshot":
        return cmd_snapshot(argv[2])
    if len(argv) == 3 and argv[1] == "compare":
        return cmd_compare(argv[2])
    if len(argv) == 2 and argv[1] == "products":
        return cmd_products()
    if len(argv) == 2 and argv[1] == "self-test":
        return self_test()
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""What the documents claim that the tree can prove.

  check_docs.py [--root DIR]   fails when a document names a commit that is not in the history
                               of the checked-out commit, or writes a count of the tree (of
                               cases, entries, files, lines, checks...) that nothing compares
  check_docs.py self-test      each rule against a repository of its own with its fault planted

The documents are the tracked Markdown files and the release's README (packaging/README.txt.in).
A commit of another project is written as owner/repository@commit and is not looked up. The
history must be whole: in a shallow clone the check fails, saying so, rather than pass unchecked.
Standard library only.
"""
import os
import re
import subprocess
import sys
import tempfile

# A hexadecimal word of 7 to 40 digits with a letter and a digit in it, not part of a GUID or
# of another project's owner/repository@commit.
COMMIT = re.compile(r"(?<![\w@/-])(?=[0-9a-f]*[a-f])(?=[0-9a-f]*[0-9])[0-9a-f]{7,40}(?![\w-])")
# A count of what the tree holds. The benchmarks' notes record measurements at named commits
# and stay as they were measured, so they are not read for counts.
COUNT = re.compile(r"\b(\d[\d,]*|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\s+"
                   r"(?:[\w`'-]+\s+){0,2}?"
                   r"(cases|ctest entries|entries|test programs|programs|files|lines|checks|targets|tests|headers)\b",
                   re.IGNORECASE)
COUNT_EXEMPT = ("docs/benchmarks.md",)
# Counts that are not of the tree: what Wine, a package or a test does, measured or by design.
COUNT_ALLOWED = (
    "some 900 files",     # a Wine prefix, tests/testbed/README.md
    "two apps entries",   # what an installation must never leave, README and architecture
    "they are two files", # the package's and a user's shortcut on Windows, architecture
)


def git(root, *args):
    return subprocess.run(["git", *args], cwd=root, capture_output=True, text=True)


def documents(root):
    out = git(root, "ls-files", "-z", "*.md", "packaging/README.txt.in").stdout
    return sorted(p for p in out.split("\0") if p)


def check(root):
    faults = []
    if git(root, "rev-parse", "--git-dir").returncode != 0:
        return ["check_docs: not a git repository: the documents' commits cannot be looked up"]
    if git(root, "rev-parse", "--is-shallow-repository").stdout.strip() == "true":
        return ["check_docs: a shallow clone: the documents' commits cannot be looked up; "
                "fetch the whole history first (git fetch --unshallow)"]
    for doc in documents(root):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            for match in COMMIT.finditer(line):
                commit = match.group(0)
                found = git(root, "rev-parse", "-q", "--verify", commit + "^{commit}")
                if found.returncode != 0:
                    faults.append(f"{doc}:{number}: commit {commit} is not in the history")
                elif git(root, "merge-base", "--is-ancestor", found.stdout.strip(), "HEAD").returncode != 0:
                    faults.append(f"{doc}:{number}: commit {commit} is not in the checked-out commit's history")
            if doc in COUNT_EXEMPT:
                continue
            for match in COUNT.finditer(line):
                if not any(allowed in line.lower() for allowed in COUNT_ALLOWED):
                    faults.append(f"{doc}:{number}: \"{match.group(0)}\": a count of the tree that nothing "
                                  "checks; say it without the number or have a check compare it")
    return faults


def self_test():
    failures = []

    def expect(what, ok):
        print(("ok:     " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    def commit(repo, path, text):
        full = os.path.join(repo, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
        git(repo, "add", path)
        # Fixed dates: every run makes the same commits, so no case hangs on what a commit's
        # name happens to look like (a short name of digits alone is no commit to the check).
        subprocess.run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", path], cwd=repo,
                       capture_output=True, env=dict(os.environ, GIT_AUTHOR_DATE="2027-01-01T00:00:00Z",
                                                     GIT_COMMITTER_DATE="2027-01-01T00:00:00Z"))
        return git(repo, "rev-parse", "--short=7", "HEAD").stdout.strip()

    with tempfile.TemporaryDirectory() as tmp:
        repo = os.path.join(tmp, "repo")
        os.makedirs(repo)
        git(repo, "init", "-q")
        first = commit(repo, "src/a.txt", "a\n")
        commit(repo, "README.md", f"Measured at {first}; the code {{8D8D5F0C-d0ac-4479-9ffe-bbdeca0e31f1}}.\n"
                                  "Scoop's schema from ScoopInstaller/Scoop@b588a06e. A hash 8d8d5f0cd0ac\n"
                                  "is looked up too, so it is named only when it is a commit of ours...\n")
        faults = check(repo)
        expect("fails (only) on a hexadecimal word that is no commit: " + "; ".join(faults),
               len(faults) == 1 and "8d8d5f0cd0ac" in faults[0])
        commit(repo, "README.md", f"Measured at {first} (full: {git(repo, 'rev-parse', first).stdout.strip()}); "
                                  "the code {8d8d5f0c-d0ac-4479-9ffe-bbdeca0e31f1}; ScoopInstaller/Scoop@b588a06e.\n"
                                  "Some 900 files are copied; one case, every case, the cases of a program.\n")
        expect("a document naming commits of its history passes", check(repo) == [])

        commit(repo, "docs/notes.md", "At commit 7e1e1dc the numbers were these.\n")
        expect("fails: a commit that is not in the history", any("7e1e1dc" in f for f in check(repo)))
        git(repo, "checkout", "-q", "-b", "side", "HEAD~1")
        commit(repo, "src/b.txt", "b\n")
        side = git(repo, "rev-parse", "HEAD").stdout.strip()  # in full: never all digits
        git(repo, "checkout", "-q", "-")
        commit(repo, "docs/notes.md", f"At commit {side} the numbers were these.\n")
        expect("fails: a commit of another branch only", any(side in f for f in check(repo)))
        commit(repo, "docs/notes.md", "Nothing measured.\n")

        for count in ("89 cases in 23 files", "has 98 ctest entries", "335 lines of our own",
                      "about 740 checks", "seven test programs"):
            commit(repo, "docs/notes.md", f"The tree has {count}.\n")
            expect("fails: the count \"" + count + "\"", any("a count of the tree" in f for f in check(repo)))
        commit(repo, "docs/benchmarks.md", "At 89 cases in 23 files it took 4 min.\n")
        commit(repo, "docs/notes.md", "Nothing counted.\n")
        expect("measurements in the benchmarks' notes pass", check(repo) == [])

        shallow = os.path.join(tmp, "shallow")
        subprocess.run(["git", "clone", "-q", "--depth", "1", "file://" + repo, shallow], check=True)
        faults = check(shallow)
        expect("fails with one line in a shallow clone", len(faults) == 1 and "shallow" in faults[0])
        plain = os.path.join(tmp, "plain")
        os.makedirs(plain)
        expect("fails outside a git repository", len(check(plain)) == 1)

    print(f"check_docs self-test: {len(failures)} failed")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["self-test"]:
        return self_test()
    root = argv[2] if len(argv) == 3 and argv[1] == "--root" else None
    if root is None and len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = check(root or os.getcwd())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

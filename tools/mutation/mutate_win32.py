#!/usr/bin/env python3
"""Mutation check of the Windows-only code (win32/, common/, app/, the uninstaller's host).

Each mutant is one small change to one line of one file (the line count never changes). It is
built in the 64-bit MinGW build of a worker's own copy of the source tree and faces the Wine
tests that tools/mutation/coverage.tsv names for its file: killed when any of them fails or runs
out of time, "not viable" when it does not build, "equivalent" when tools/mutation/equivalents.tsv
lists it (it is then not built), "windows only" when that list says only Windows shows the fault
(a gap, counted as not killed), survived otherwise. The checkout itself is only read.

usage: tools/mutate_win32.sh [options]   (see --help)
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
import queue

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HERE = os.path.join(ROOT, "tools", "mutation")
SCOPE = ("win32", "common", "app", "uninstaller")
# The uninstaller's portable hand-over logic is mutated by the native check; here only its host.
NOT_HERE = {"uninstaller/handover.cpp", "uninstaller/handover.h"}
COPY_SKIP = {"build", "dist", ".git", "winebed", "__pycache__"}


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- reading a line of C++

def code_mask(lines):
    """For every line, the line with comments and the contents of literals blanked out (same
    length), so that operators are found only in code; None for preprocessor lines."""
    out, in_block = [], False
    for line in lines:
        if not in_block and line.lstrip().startswith("#"):
            out.append(None)
            continue
        chars, i, n = list(line), 0, len(line)
        while i < n:
            if in_block:
                end = line.find("*/", i)
                stop = n if end < 0 else end + 2
                for k in range(i, stop):
                    chars[k] = " "
                in_block = end < 0
                i = stop
            elif line.startswith("//", i):
                for k in range(i, n):
                    chars[k] = " "
                break
            elif line.startswith("/*", i):
                in_block = True
            elif line[i] in "\"'" and not (line[i] == "'" and i and line[i - 1].isdigit()):
                quote, k = line[i], i + 1
                while k < n and line[k] != quote:
                    k += 2 if line[k] == "\\" else 1
                for j in range(i + 1, min(k, n)):
                    chars[j] = "_"
                i = k + 1
            else:
                i += 1
        out.append("".join(chars))
    return out


def function_lines(masked):
    """Which lines lie inside a function body, by following the braces: a brace after a closing
    parenthesis (or after const/override/noexcept) opens a function, unless if/for/while/switch
    own the parenthesis; braces inside a function are blocks of it."""
    inside, stack, text = [], [], []
    for line in masked:
        inside.append("func" in stack)
        if line is None:
            continue
        for ch in line:
            if ch == "{":
                before = "".join(text).rstrip()
                kind = "other"
                if "func" in stack:
                    kind = "func"
                elif re.search(r"(\)|\bconst|\boverride|\bnoexcept|\bfinal)\s*$", before) and not re.search(
                        r"\b(if|for|while|switch)\s*\([^;{}]*\)\s*$", before):
                    kind = "func"
                stack.append(kind)
                text = []
            elif ch == "}":
                if stack:
                    stack.pop()
                text = []
            elif ch == ";":
                text = []
            else:
                text.append(ch)
        text.append(" ")
        if "func" in stack:
            inside[-1] = True
    return inside


class Mutant:
    def __init__(self, path, line_no, col, op, old, new, original, mutated):
        self.path, self.line, self.col, self.op = path, line_no, col, op
        self.old, self.new = old, new
        self.original, self.mutated = original, mutated
        self.id = f"{path}:{line_no}:{col}:{op}"

    def key(self):
        return (self.path, self.original.strip(), self.mutated.strip())


RELATIONAL = {"<": ["<="], "<=": ["<"], ">": [">="], ">=": [">"], "==": ["!="], "!=": ["=="]}
BOOLEANS = {"true": "false", "false": "true", "TRUE": "FALSE", "FALSE": "TRUE",
            "VARIANT_TRUE": "VARIANT_FALSE", "VARIANT_FALSE": "VARIANT_TRUE"}
NOT_STATEMENTS = {"return", "using", "typedef", "static_assert", "const", "constexpr", "static", "case",
                  "default", "break", "continue", "goto", "delete", "if", "for", "while", "switch", "do",
                  "else", "auto", "class", "struct", "enum", "namespace", "template", "public", "private",
                  "protected", "friend", "explicit", "virtual"}
ASSIGN = r"(=|\+=|-=|\*=|/=|\|=|&=|\+\+|--)"


def balanced(text):
    depth = 0
    for ch in text:
        depth += {"(": 1, ")": -1}.get(ch, 0)
        if depth < 0:
            return False
    return depth == 0


def generate(path, text):
    lines = text.split("\n")
    masked = code_mask(lines)
    inside = function_lines(masked)
    found = []

    def add(no, start, end, op, new):
        line = lines[no]
        mutated = line[:start] + new + line[end:]
        if mutated != line:
            found.append(Mutant(path, no + 1, start + 1, op, line[start:end], new, line, mutated))

    for no, (line, code) in enumerate(zip(lines, masked)):
        if code is None or not code.strip() or re.search(r"\bstatic_assert\b", code):
            continue
        # Relational and equality operators, only written with blanks around them (so template
        # brackets and shifts are left alone).
        for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", code):
            for new in RELATIONAL[m.group(1)]:
                add(no, m.start(), m.end(), "ROR", new)
        for m in re.finditer(r"(?<=\s)(&&|\|\|)(?=\s)", code):
            add(no, m.start(), m.end(), "LCR", "||" if m.group(1) == "&&" else "&&")
        for m in re.finditer(r"\b(true|false|TRUE|FALSE|VARIANT_TRUE|VARIANT_FALSE)\b", code):
            add(no, m.start(), m.end(), "BOOL", BOOLEANS[m.group(1)])
        for m in re.finditer(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.])", code):
            digits = m.group(1)
            value = int(digits, 16) if digits[:2].lower() == "0x" else int(digits)
            for v in (value + 1, value - 1):
                if v < 0:
                    continue
                new = (digits[:2] + format(v, "X" if digits[2:].isupper() else "x")) if digits[:2].lower() == "0x" \
                    else str(v)
                add(no, m.start(1), m.end(1), "CONST", new)
        # A removed unary '!' (not '!=').
        for m in re.finditer(r"!(?!=)", code):
            add(no, m.start(), m.end(), "NOTDEL", "")
        if not inside[no]:
            continue
        # A negated if/while condition written on one line.
        for m in re.finditer(r"\b(if|while)\s*\(", code):
            open_at = m.end() - 1
            depth, close_at = 0, None
            for k in range(open_at, len(code)):
                depth += {"(": 1, ")": -1}.get(code[k], 0)
                if depth == 0:
                    close_at = k
                    break
            if close_at is None:
                continue
            cond = code[open_at + 1:close_at]
            if ";" in cond or re.search(r"[^=!<>]=[^=]", cond):
                continue
            add(no, open_at + 1, close_at, "NEG", "!(" + line[open_at + 1:close_at] + ")")
        stripped = code.strip()
        indent = len(code) - len(code.lstrip())
        # A removed statement: a call or an assignment on one line of its own.
        first = re.match(r"[A-Za-z_~]\w*", stripped)
        if stripped.endswith(";") and balanced(stripped) and first and first.group(0) not in NOT_STATEMENTS:
            chain = re.match(r"(::)?[A-Za-z_]\w*((\.|->|::)[A-Za-z_]\w*|\[[^\]]*\])*\s*", stripped)
            rest = stripped[chain.end():]
            if rest.startswith("(") or re.match(ASSIGN, rest):
                add(no, indent, len(line.rstrip()), "STMTDEL", ";")
        elif re.match(r"(\+\+|--)[A-Za-z_]", stripped) and stripped.endswith(";"):
            add(no, indent, len(line.rstrip()), "STMTDEL", ";")
        # A changed return value.
        for m in re.finditer(r"\breturn\s+([^;]+);", code):
            value = m.group(1).strip()
            if value in ("{}", "nullptr", "std::nullopt", "0") or value in BOOLEANS:
                continue
            add(no, m.start(), m.end(), "RET", "return {};")
    # Two changes of one token (a constant's +1 and -1) share a place: number the second.
    seen = {}
    for m in found:
        seen[m.id] = seen.get(m.id, 0) + 1
        if seen[m.id] > 1:
            m.id += f":{seen[m.id]}"
    return found


def load_tsv(name):
    rows = []
    for raw in open(os.path.join(HERE, name), encoding="utf-8"):
        if not raw.strip() or raw.startswith("#"):
            continue
        rows.append(raw.rstrip("\n").split("\t"))
    return rows


def scope_files(tree):
    files = []
    for folder in SCOPE:
        for dirpath, _, names in os.walk(os.path.join(tree, folder)):
            for n in sorted(names):
                rel = os.path.relpath(os.path.join(dirpath, n), tree).replace(os.sep, "/")
                if n.endswith((".cpp", ".h")) and rel not in NOT_HERE:
                    files.append(rel)
    return sorted(files)


def coverage(files):
    """file -> ctest regex, from coverage.tsv (first matching pattern wins)."""
    rows = load_tsv("coverage.tsv")
    out = {}
    for f in files:
        for row in rows:
            if re.fullmatch(row[0], f):
                out[f] = row[1]
                break
        else:
            sys.exit(f"mutate_win32: no row of tools/mutation/coverage.tsv covers {f}")
    return out


# A listed fault that only Windows shows (its reason begins "under Wine") is no equivalent: it is
# a gap these tests cannot close, and it counts against the share killed.
WINDOWS_ONLY = "windows only"
STATUSES = ("killed", "survived", WINDOWS_ONLY, "not viable", "equivalent")


def listed_status(reason):
    return WINDOWS_ONLY if reason.startswith("under Wine") else "equivalent"


def equivalents():
    known = {}
    for row in load_tsv("equivalents.tsv"):
        if len(row) != 4:
            sys.exit(f"mutate_win32: an equivalents row needs 4 columns (file, line, mutated line, reason): {row}")
        key = (row[0], row[1].strip(), row[2].strip())
        if key in known:
            sys.exit(f"mutate_win32: two equivalents rows for {key}")
        known[key] = row[3]
    return known


def all_mutants(tree, files):
    out = []
    for f in files:
        out += generate(f, open(os.path.join(tree, f), encoding="utf-8").read())
    return out


def sample(mutants, count, seed):
    chosen = list(mutants)
    if count and count < len(chosen):
        random.Random(seed).shuffle(chosen)
        chosen = sorted(chosen[:count], key=lambda m: (m.path, m.line, m.col, m.op, m.new))
    return chosen


# ---------------------------------------------------------------- running

def run(cmd, cwd=None, timeout=None):
    try:
        r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           errors="replace", timeout=timeout, start_new_session=True)
        return r.returncode, r.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return "timeout", out


def copy_tree(source, dest):
    def ignore(d, names):
        return [n for n in names if n in COPY_SKIP and os.path.samefile(d, source)] + \
               [n for n in names if n in ("__pycache__",)]
    if os.path.exists(dest):
        shutil.rmtree(dest)
    shutil.copytree(source, dest, ignore=ignore, symlinks=True)


# What ships from this code: a mutant that leaves both unchanged changes only what the tests run
# beside them (a template member that only the substitute calendar instantiates, say).
SHIPPED = ("app/QuorvexV3_SysTray.exe", "packaging/uninstall.exe")


def shipped_digests(bdir):
    digests = []
    for rel in SHIPPED:
        with open(os.path.join(bdir, rel), "rb") as f:
            digests.append(hashlib.sha256(f.read()).hexdigest())
    return digests


def first_failure(text):
    m = re.search(r"The following tests FAILED:\s*\n\s*\d+ - (\S+)", text)
    if m:
        return m.group(1)
    return "ctest failed" if "tests failed" in text or "Failed" in text else text.strip()[-120:]


def main():
    p = argparse.ArgumentParser(prog="mutate_win32.sh", description=__doc__.split("\n\n")[0])
    p.add_argument("--seed", type=int, default=1, help="the sample's seed (default 1)")
    p.add_argument("--count", type=int, default=0, help="mutants to sample (default: every one)")
    p.add_argument("--jobs", type=int, default=4, help="parallel workers, each with its own build copy (default 4)")
    p.add_argument("--test-jobs", type=int, default=3, help="ctest -j of each worker (default 3)")
    p.add_argument("--build-jobs", type=int, default=3, help="build jobs of each worker (default 3)")
    p.add_argument("--timeout", type=int, default=90, help="ctest --timeout of each test, seconds (default 90)")
    p.add_argument("--out", default=os.path.join(ROOT, "build", "mutation-win32"),
                   help="results and the workers' copies (default build/mutation-win32)")
    p.add_argument("--filter", default="", help="only the sample's mutants whose id matches this regular expression")
    p.add_argument("--list", action="store_true", help="list the sample's mutants and stop")
    p.add_argument("--self-test", action="store_true", help="check the generator and the lists, build nothing")
    p.add_argument("--keep", action="store_true", help="keep the workers' copies afterwards")
    a = p.parse_args()

    files = scope_files(ROOT)
    regex = coverage(files)
    known = equivalents()
    mutants = all_mutants(ROOT, files)
    if a.self_test:
        return self_test(mutants, known)
    total = len(mutants)
    chosen = sample(mutants, a.count, a.seed)
    if a.filter:
        chosen = [m for m in chosen if re.search(a.filter, m.id)]
    if a.list:
        for m in chosen:
            tag = "  [equivalent]" if m.key() in known else ""
            print(f"{m.id}\t{m.original.strip()}  =>  {m.mutated.strip()}{tag}")
        print(f"{len(chosen)} of {total} mutants (seed {a.seed})")
        return 0

    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    started = time.time()
    results = {}
    jobs = queue.Queue()
    for m in chosen:
        if m.key() in known:
            results[m.id] = (m, listed_status(known[m.key()]), known[m.key()], 0.0)
        else:
            jobs.put(m)
    log(f"mutate_win32: {len(chosen)} of {total} mutants (seed {a.seed}) in {len(files)} files; "
        f"{jobs.qsize()} to run with {a.jobs} workers, {len(results)} listed as equivalent")
    lock = threading.Lock()
    failures = []

    def drain():
        while not jobs.empty():
            try:
                jobs.get_nowait()
            except queue.Empty:
                break

    def worker(k):
        tree = os.path.join(out, "workers", f"w{k}")
        copy_tree(ROOT, tree)
        bdir = os.path.join(tree, "build", "win64")
        rc, o = run(["cmake", "--preset", "win64"], cwd=tree)
        if rc == 0:
            rc, o = run(["cmake", "--build", bdir, "-j", str(a.build_jobs)], timeout=1800)
        if rc != 0:
            failures.append(f"worker {k}: the unmutated copy does not build:\n{o[-2000:]}")
            return
        baseline = shipped_digests(bdir)
        if k == 0:
            # A pattern that names no test would pass every mutant of its files off as killed.
            for pattern in sorted(set(regex[m.path] for m in chosen)):
                rc, o = run(["ctest", "--test-dir", bdir, "-N", "-R", pattern])
                if not re.search(r"Total Tests: [1-9]", o):
                    failures.append(f"the coverage pattern {pattern} names no test of the build")
            if failures:
                drain()
                return
        if k == 0 and not a.filter:
            # The unmutated copy must pass every test the mapping names, or kills mean nothing.
            union = "|".join(sorted(set(regex.values())))
            rc, o = run(["ctest", "--test-dir", bdir, "-R", union, "-j", str(a.test_jobs * 2),
                         "--timeout", str(a.timeout), "--output-on-failure"], timeout=1800)
            if rc != 0:
                failures.append(f"the unmutated build fails its tests ({first_failure(o)}):\n{o[-3000:]}")
                drain()
                return
        while True:
            try:
                m = jobs.get_nowait()
            except queue.Empty:
                return
            path = os.path.join(tree, m.path)
            original = open(path, encoding="utf-8").read()
            lines = original.split("\n")
            assert lines[m.line - 1] == m.original
            lines[m.line - 1] = m.mutated
            t0 = time.time()
            try:
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines))
                rc, o = run(["cmake", "--build", bdir, "-j", str(a.build_jobs)], timeout=900)
                if rc != 0:
                    err = re.search(r"error: (.*)", o)
                    status, detail = "not viable", (err.group(1) if err else "build failed")[:140]
                elif shipped_digests(bdir) == baseline:
                    # The build is reproducible: the same bytes behave the same.
                    status, detail = "equivalent", "the shipped programs are byte for byte unchanged"
                else:
                    rc, o = run(["ctest", "--test-dir", bdir, "-R", regex[m.path], "-j", str(a.test_jobs),
                                 "--timeout", str(a.timeout), "--stop-on-failure", "--output-on-failure"],
                                timeout=a.timeout * 6)
                    if "No tests were found" in o:
                        status, detail = "error", "no test to run"
                    elif rc == "timeout":
                        status, detail = "killed", "time out"
                    elif rc != 0:
                        status, detail = "killed", first_failure(o)
                    else:
                        ran = re.search(r"tests passed, 0 tests failed out of (\d+)", o)
                        status, detail = "survived", f"{ran.group(1) if ran else '?'} tests passed"
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
            with lock:
                results[m.id] = (m, status, detail, time.time() - t0)
                log(f"[{len(results)}/{len(chosen)}] {status:10} {m.id}  {m.old!r} -> {m.new!r}  {detail}")

    threads = [threading.Thread(target=worker, args=(k,), daemon=True) for k in range(max(1, a.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(1)
    if not a.keep:
        shutil.rmtree(os.path.join(out, "workers"), ignore_errors=True)
    for f in failures:
        log("mutate_win32: " + f)
    if failures and not results:
        return 1
    return report(out, chosen, results, time.time() - started, a)


def figures(statuses, seed):
    """The summary of a run, in the words the README quotes."""
    n = {s: statuses.count(s) for s in STATUSES}
    faced = n["killed"] + n["survived"] + n[WINDOWS_ONLY]
    share = f"{100.0 * n['killed'] / faced:.1f} %" if faced else "-"
    return (f"{len(statuses)} (seed {seed}): {n['killed']} killed, {n['survived']} survived, "
            f"{n[WINDOWS_ONLY]} seen only on Windows, {n['not viable']} not viable, "
            f"{n['equivalent']} equivalent; {share} of the viable non-equivalent killed")


RECORD = os.path.join(HERE, "recorded_run.tsv")


def check_record(errors):
    """The README's figures are those of the recorded run."""
    seed, statuses = None, []
    for raw in open(RECORD, encoding="utf-8"):
        m = re.match(r"# seed (\d+)", raw)
        if m:
            seed = int(m.group(1))
        if raw.startswith("#") or raw.startswith("id\t") or not raw.strip():
            continue
        statuses.append(raw.split("\t")[1])
    expected = figures(statuses, seed)
    readme = " ".join(open(os.path.join(ROOT, "README.md"), encoding="utf-8").read().split())
    if expected not in readme:
        errors.append(f"the README does not give the recorded run's figures: {expected}")


def report(out, chosen, results, seconds, a):
    rows = [results[m.id] for m in chosen if m.id in results]
    with open(os.path.join(out, "results.tsv"), "w", encoding="utf-8") as f:
        f.write("id\tstatus\tdetail\tseconds\toriginal\tmutated\n")
        for m, status, detail, secs in rows:
            f.write(f"{m.id}\t{status}\t{detail}\t{secs:.0f}\t{m.original.strip()}\t{m.mutated.strip()}\n")
    lines = ["| file | mutants | " + " | ".join(STATUSES) + " |", "|---|---|" + "---|" * len(STATUSES)]
    for path in sorted({m.path for m in chosen}):
        rr = [r for r in rows if r[0].path == path]
        lines.append(f"| {path} | {len(rr)} | " + " | ".join(
            str(sum(1 for r in rr if r[1] == s)) for s in STATUSES) + " |")
    summary = figures([r[1] for r in rows], a.seed) + f"; {a.jobs} workers, {seconds / 60:.1f} min"
    summary = "mutants: " + summary
    errors = sum(1 for r in rows if r[1] == "error")
    if errors:
        summary += f"; {errors} could not be judged (status error in results.tsv)"

    survivors = []
    for m, status, _, _ in rows:
        if status in ("survived", WINDOWS_ONLY):
            survivors += [f"--- a/{m.path}", f"+++ b/{m.path}", f"@@ -{m.line} +{m.line} @@ {m.op}",
                          f"-{m.original}", f"+{m.mutated}"]
    with open(os.path.join(out, "survivors.diff"), "w", encoding="utf-8") as f:
        f.write("\n".join(survivors) + ("\n" if survivors else ""))
    text = "\n".join(lines + ["", "survivors:"] + (survivors or ["(none)"]) + ["", summary])
    open(os.path.join(out, "summary.txt"), "w", encoding="utf-8").write(text + "\n")
    print(text)
    return 0


# ---------------------------------------------------------------- the tool's own check

SAMPLE = """int Pick(int a, bool b) {
    if (a < 2 && b) return 1;
    Call(a);
    return a + 3;
}
static_assert(sizeof(int) == 4);
// if (a == 1) comment
"""


def self_test(mutants, known):
    errors = []
    made = {(m.op, m.mutated.strip()) for m in generate("sample.cpp", SAMPLE)}
    for want in [("ROR", "if (a <= 2 && b) return 1;"), ("LCR", "if (a < 2 || b) return 1;"),
                 ("CONST", "if (a < 3 && b) return 1;"), ("CONST", "if (a < 1 && b) return 1;"),
                 ("NEG", "if (!(a < 2 && b)) return 1;"), ("STMTDEL", ";"), ("RET", "return {};"),
                 ("CONST", "return a + 4;")]:
        if want not in made:
            errors.append(f"the generator did not make {want}")
    for unwanted in [m for m in made if "sizeof" in m[1] or "comment" in m[1]]:
        errors.append(f"the generator mutated a static_assert or a comment: {unwanted}")
    keys = {m.key() for m in mutants}
    for key in known:
        if key not in keys:
            errors.append(f"an equivalents row matches no mutant of today's source: {key}")
    if len({m.id for m in mutants}) != len(mutants):
        errors.append("two mutants share an id")
    for m in mutants:
        if m.original.count("\n") or m.mutated.count("\n"):
            errors.append(f"{m.id} changes the line count")
    if os.path.exists(RECORD):
        check_record(errors)
    for e in errors:
        log("mutate_win32 self-test: " + e)
    print(f"mutate_win32 self-test: {len(mutants)} mutants, {len(known)} known equivalents, "
          f"{len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

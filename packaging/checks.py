"""The package checks' one way to report: a line per check, then a summary and the exit code."""

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def summary(done):
    """Prints the number of failures, or `done` when there are none; returns the exit code."""
    print(f"{len(failures)} failure(s)" if failures else done)
    return 1 if failures else 0

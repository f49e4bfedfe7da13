#!/usr/bin/env python3
"""tools/package.sh's last line: whether the release in dist/ may be published. Its manifests
name the download address; one under a domain reserved for examples (RFC 2606, RFC 6761), as the
default is, is a placeholder that would send every user nowhere: not publishable, exit code 1,
unless the build is a draft (--draft: said so, exit code 0).

    release_verdict.py [--draft] --url ADDRESS   (or @winget.args; its other options are ignored)"""
import argparse
import sys
import urllib.parse

RESERVED_DOMAINS = ("example.com", "example.net", "example.org")
RESERVED_TOP_LEVEL = ("example", "invalid", "localhost", "test")


def placeholder(url):
    host = (urllib.parse.urlsplit(url).hostname or "").rstrip(".").lower()
    return (not host or host.rsplit(".", 1)[-1] in RESERVED_TOP_LEVEL
            or any(host == d or host.endswith("." + d) for d in RESERVED_DOMAINS))


def verdict(url, draft):
    """(the line, the exit code)."""
    if not placeholder(url):
        return f"package: publishable: the manifests name {url}", 0
    if draft:
        return f"package: a draft, not publishable: the manifests name the placeholder {url}", 0
    return (f"package: not publishable: the manifests name the placeholder {url}; set QVX_DOWNLOAD_URL "
            "to where the release will be published (or build a draft: --draft)"), 1


def main():
    p = argparse.ArgumentParser(fromfile_prefix_chars="@")
    p.add_argument("--url", required=True)
    p.add_argument("--draft", action="store_true")
    a, _ = p.parse_known_args()
    line, code = verdict(a.url, a.draft)
    print(line)
    return code


if __name__ == "__main__":
    sys.exit(main())

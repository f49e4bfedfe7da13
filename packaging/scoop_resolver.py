"""What Scoop's checkver and autoupdate make of a manifest, as Scoop's documentation describes
them, for the checks: checkver fetches its url (the homepage when it gives none) and takes the
version from the regex's first match (the last with "reverse"), the group named "version" if
there is one, else the first group; autoupdate writes that version for $version into its
addresses. Only what the project's manifest uses is modelled: a variable other than $version is
left in place, so that a check sees it."""
import re


def checkver(document, fetch):
    """The version that checkver finds, fetching pages with fetch(url) (None: no such page); None
    when it finds none."""
    spec = document.get("checkver")
    if isinstance(spec, str):
        spec = {"regex": spec}
    if not isinstance(spec, dict):
        return None
    url = spec.get("url") or document.get("homepage")
    regex = spec.get("regex") or spec.get("re")
    page = fetch(url) if url else None
    if page is None or not regex:
        return None
    # .NET names a group (?<name>...), Python (?P<name>...).
    pattern = re.compile(re.sub(r"\(\?<(?=[A-Za-z_])", "(?P<", regex))
    matches = list(pattern.finditer(page))
    if not matches or pattern.groups == 0:
        return None
    match = matches[-1] if spec.get("reverse") else matches[0]
    return match.group("version") if "version" in pattern.groupindex else match.group(1)


def autoupdate(document, version):
    """The addresses autoupdate writes for version: {architecture: url}, and the hashes' url."""
    update = document.get("autoupdate", {})
    urls = {arch: entry.get("url", "").replace("$version", version)
            for arch, entry in update.get("architecture", {}).items()}
    return urls, update.get("hash", {}).get("url", "").replace("$version", version)

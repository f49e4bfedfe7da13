"""Reads what a Windows executable carries, from Linux: its machine, subsystem and resources,
the version resource and the manifest. Only the PE layout, no third-party module."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24
MACHINES = {0x14C: "win32", 0x8664: "win64"}


class PeFile:
    def __init__(self, data: bytes):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            self.sections.append((vaddr, max(vsize, raw_size), raw_ptr))

    @property
    def arch(self):
        return MACHINES.get(self.machine, hex(self.machine))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raw
        raise ValueError(f"RVA {rva:#x} is in no section")

    def _entries(self, directory):
        named, ids = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, directory + 16 + i * 8)
            yield name, target

    def resources(self, kind):
        """{(name id, language): bytes} of one resource type (numeric names only)."""
        if not self.resource_rva:
            return {}
        root = self.offset(self.resource_rva)
        found = {}
        for type_id, type_dir in self._entries(root):
            if type_id != kind or not type_dir & 0x80000000:
                continue
            for name_id, name_dir in self._entries(root + (type_dir & 0x7FFFFFFF)):
                for lang, leaf in self._entries(root + (name_dir & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, root + leaf)
                    start = self.offset(rva)
                    found[(name_id, lang)] = self.data[start:start + size]
        return found


def _node(blob, at):
    """One VS_VERSIONINFO-style node: (key, value bytes, is text, children, end)."""
    length, value_length, is_text = struct.unpack_from("<HHH", blob, at)
    end = at + length
    key_end = at + 6
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = blob[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        node = _node(blob, child)
        children.append(node)
        child = (node[4] + 3) & ~3
    return key, value, is_text, children, end


def version_info(blob):
    """(file version, product version, {string name: value}) of a version resource."""
    key, fixed, _, children, _ = _node(blob, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError(f"version resource named {key!r}")
    signature, _, fms, fls, pms, pls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO")
    quad = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                for name, value, _, _, _ in table[3]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return quad(fms, fls), quad(pms, pls), strings

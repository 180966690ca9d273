#!/usr/bin/env python3
"""Reads back what every shipped binary must carry, from the files themselves.

    check_binaries.py --arch x64|x86 --version 1.0.0.0166 FILE...

For each Windows binary (program or library): the machine of its PE header matches the
architecture; it imports, or names for loading later, only libraries that come with Windows
(a toolchain DLL would not be there on the user's machine); its version resource holds the version, a product name and a
file description, with the same numbers in the fixed part; it carries a manifest (a program:
resource 1, running as the invoker, common controls 6, supported systems, a DPI setting; a
library: resource 2); a program carries the icon in the sizes from 16 to 256. Prints one line
a file and exits non-zero when anything is missing.
"""
import argparse
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

MACHINES = {"x64": 0x8664, "x86": 0x14C}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

# Libraries every supported Windows has.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "comctl32.dll",
    "msimg32.dll", "gdiplus.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll", "setupapi.dll",
    "hid.dll", "cfgmgr32.dll", "version.dll", "shlwapi.dll", "comdlg32.dll", "imm32.dll",
    "uxtheme.dll", "dwmapi.dll", "ntdll.dll", "winmm.dll", "ws2_32.dll", "newdev.dll",
    "bcrypt.dll", "crypt32.dll", "wintrust.dll", "psapi.dll", "userenv.dll", "wtsapi32.dll",
}


# Names a binary may carry without depending on them: our hook library, which the programs load
# from their own folder, and the shared runtime that the static runtime's start-up only probes
# for (and does without).
KNOWN_NAMES = {"kxhook.dll", "libgcc_s_dw2-1.dll"}


def named_libraries(data):
    """Every library name written in the file, as the loader's tables and LoadLibrary calls
    hold them (delay-loaded ones are not in the import table)."""
    names = {m.group(0).decode("ascii").lower()
             for m in re.finditer(rb"(?<=\x00)[A-Za-z0-9_\-]{2,}\.[dD][lL][lL](?=\x00)", data)}
    names |= {m.group(0).decode("utf-16-le").lower()
              for m in re.finditer(rb"(?<=\x00\x00)(?:[A-Za-z0-9_\-]\x00){2,}\.\x00[dD]\x00[lL]\x00[lL]\x00(?=\x00\x00)", data)}
    return names


class PeError(Exception):
    pass


class Pe:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise PeError("not a Windows binary")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE header")
        self.machine, nsections, _, _, _, optsize, self.characteristics = struct.unpack_from("<HHIIIHH", d, pe + 4)
        opt = pe + 24
        magic = struct.unpack_from("<H", d, opt)[0]
        if magic == 0x10B:
            ndirs_at, dirs_at = opt + 92, opt + 96
        elif magic == 0x20B:
            ndirs_at, dirs_at = opt + 108, opt + 112
        else:
            raise PeError("unknown optional header")
        ndirs = struct.unpack_from("<I", d, ndirs_at)[0]
        self.dirs = [struct.unpack_from("<II", d, dirs_at + 8 * i) for i in range(min(ndirs, 16))]
        self.sections = []
        sec = opt + optsize
        for i in range(nsections):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", d, sec + 40 * i)
            self.sections.append((va, max(vsize, rawsize), rawptr, rawsize))

    def is_dll(self):
        return bool(self.characteristics & 0x2000)

    def offset(self, rva):
        for va, size, rawptr, rawsize in self.sections:
            if va <= rva < va + size:
                if rva - va >= rawsize:
                    raise PeError("address outside the file")
                return rawptr + rva - va
        raise PeError("address outside every section")

    def cstring(self, rva):
        o = self.offset(rva)
        end = self.data.index(b"\0", o)
        return self.data[o:end].decode("ascii", "replace")

    def imports(self):
        names = []
        # The import table: 20-byte descriptors, the name at +12; the delay-load table: 32-byte
        # descriptors, the name at +4.
        for index, size, name_at in ((1, 20, 12), (13, 32, 4)):
            if index >= len(self.dirs) or not self.dirs[index][0]:
                continue
            o = self.offset(self.dirs[index][0])
            while True:
                entry = self.data[o:o + size]
                if len(entry) < size or not any(entry):
                    break
                names.append(self.cstring(struct.unpack_from("<I", entry, name_at)[0]))
                o += size
        return names

    def resources(self):
        """{(type, name): [bytes of each language]} for the ids of the first two levels."""
        if len(self.dirs) <= 2 or not self.dirs[2][0]:
            return {}
        base = self.offset(self.dirs[2][0])
        out = {}

        def entries(o):
            named, ids = struct.unpack_from("<HH", self.data, base + o + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + o + 16 + 8 * i)
                yield ident, target

        for rtype, t in entries(0):
            for rname, n in entries(t & 0x7FFFFFFF):
                blobs = []
                for _, leaf in entries(n & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + (leaf & 0x7FFFFFFF))
                    o = self.offset(rva)
                    blobs.append(self.data[o:o + size])
                key = (rtype if not rtype & 0x80000000 else None, rname if not rname & 0x80000000 else None)
                out[key] = blobs
        return out


def version_strings(blob):
    """The fixed file version and the StringFileInfo values of a VS_VERSIONINFO."""
    strings = {}
    fixed = None

    def node(o, depth):
        nonlocal fixed
        length, value_len, vtype = struct.unpack_from("<HHH", blob, o)
        end = o + length
        k = o + 6
        kend = k
        while blob[kend:kend + 2] != b"\0\0":
            kend += 2
        key = blob[k:kend].decode("utf-16-le")
        v = (kend + 2 + 3) & ~3
        if depth == 0 and value_len >= 52:
            sig, _, ms, ls = struct.unpack_from("<IIII", blob, v)
            if sig == 0xFEEF04BD:
                fixed = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if depth == 3:
            text = blob[v:v + 2 * value_len].decode("utf-16-le").rstrip("\0")
            strings[key] = text
            return end
        child = (v + (value_len * (2 if vtype == 1 else 1)) + 3) & ~3
        while child < end:
            nxt = node(child, depth + 1)
            if nxt <= child:
                break
            child = (nxt + 3) & ~3
        return end

    node(0, 0)
    return fixed, strings


def check_manifest(text, program):
    problems = []
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return ["manifest is not XML (%s)" % e]
    if not program:
        return problems
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("manifest execution level %s, not asInvoker" % levels)
    if not any(e.get("name") == "Microsoft.Windows.Common-Controls" and e.get("version", "").startswith("6.")
               for e in root.iter() if e.tag.endswith("assemblyIdentity")):
        problems.append("manifest asks for no common controls 6")
    if not [e for e in root.iter() if e.tag.endswith("supportedOS")]:
        problems.append("manifest names no supported system")
    if not [e for e in root.iter() if e.tag.endswith("dpiAware") or e.tag.endswith("dpiAwareness")]:
        problems.append("manifest says nothing of DPI")
    return problems


def icon_sizes(res):
    sizes = set()
    for (rtype, _), blobs in res.items():
        if rtype != RT_GROUP_ICON:
            continue
        for blob in blobs:
            count = struct.unpack_from("<H", blob, 4)[0]
            for i in range(count):
                w = blob[6 + 14 * i]
                sizes.add(w or 256)
    return sizes


def check(path, arch, version, product):
    pe = Pe(path)
    problems = []
    if pe.machine != MACHINES[arch]:
        problems.append("machine 0x%x, not %s" % (pe.machine, arch))
    foreign = sorted({n for n in pe.imports() if n.lower() not in SYSTEM_DLLS})
    if foreign:
        problems.append("imports libraries Windows does not have: " + ", ".join(foreign))
    loaded = sorted(named_libraries(pe.data) - SYSTEM_DLLS - KNOWN_NAMES - {n.lower() for n in foreign})
    if loaded:
        problems.append("names libraries Windows does not have: " + ", ".join(loaded))
    res = pe.resources()
    program = not pe.is_dll()
    versions = [b for (t, _), blobs in res.items() if t == RT_VERSION for b in blobs]
    if not versions:
        problems.append("no version resource")
    else:
        fixed, strings = version_strings(versions[0])
        numbers = ".".join(str(int(x)) for x in version.split("."))
        if fixed != numbers:
            problems.append("fixed version %s, not %s" % (fixed, numbers))
        for key, want in (("FileVersion", version), ("ProductVersion", version), ("ProductName", product)):
            if strings.get(key) != want:
                problems.append("%s is %r, not %r" % (key, strings.get(key), want))
        name = os.path.basename(path)
        if product is not None and strings.get("OriginalFilename", "").lower() != name.lower():
            problems.append("OriginalFilename is %r, not %r" % (strings.get("OriginalFilename"), name))
        if not strings.get("FileDescription"):
            problems.append("no file description")
    manifest_id = 1 if program else 2
    manifests = res.get((RT_MANIFEST, manifest_id))
    if not manifests:
        problems.append("no manifest (resource %d)" % manifest_id)
    else:
        problems += check_manifest(manifests[0].decode("utf-8", "replace").lstrip("\ufeff"), program)
    if program:
        missing = {16, 32, 48, 256} - icon_sizes(res)
        if missing:
            problems.append("icon lacks the sizes " + ", ".join(map(str, sorted(missing))))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--arch", required=True, choices=sorted(MACHINES))
    ap.add_argument("--version", required=True)
    ap.add_argument("--product", default="Kovra Advanced Mouse Driver",
                    help="the product name the version resource must hold; '' to take any")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    failed = 0
    for path in args.files:
        try:
            problems = check(path, args.arch, args.version, args.product or None)
        except (PeError, struct.error, ValueError, IndexError) as e:
            problems = ["unreadable: %s" % e]
        if problems:
            failed += 1
            print("FAIL %s: %s" % (path, "; ".join(problems)))
        else:
            print("ok   %s" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

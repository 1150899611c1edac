#!/usr/bin/python3
"""Writes the install image's version list Data/Version.dat and its manifest Data/Version.manifest
from the files of the image.

  make_version_list.py DIST VERSION [SERIAL]
The header is VERSION, "0", "0"; each file below DIST (Linux names; links, the version list,
manifest and signature themselves, and the files that hold the user's settings, Config/ and
Data/MainEnv.ini, left out: an update neither replaces nor deletes them) becomes one record: name,
folder ("/", "/Data/", ...), VERSION, "0", "0", its size and 0 for the archive size, which only a
release has (the release builder, testing/peers/update_release.py, writes the served list with
its archives' sizes). UTF-8, tab-separated, one record a line, sorted by folder and name.

The manifest is the one a release of the image would carry, without archives: the serial SERIAL
(default 1) and the size and SHA-256 of every listed file and of the version list. The launcher
takes the installed release's serial from it, so the first update of a fresh install already
refuses an older release. The image carries no signature (the build holds no release key); the
first installed release brings its signed manifest.

Each file is written to a temporary file and renamed, so a reader never sees half of one.
"""

import hashlib
import os
import sys

SKIPPED = {("/Data/", "Version.dat"), ("/Data/", "Version.manifest"),
           ("/Data/", "Version.manifest.sig"), ("/Data/", "MainEnv.ini")}
MANIFEST_MAGIC = "QZ-MANIFEST\t1"


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def write_atomically(target, data):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    temporary = target + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, target)


def main():
    dist, version = sys.argv[1], sys.argv[2]
    serial = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    lines = ["\t".join([version, "0", "0"])]
    manifest = [MANIFEST_MAGIC, f"SERIAL\t{serial}"]
    for folder, dirs, names in os.walk(dist):
        dirs.sort()
        relative = os.path.relpath(folder, dist)
        record_folder = "/" if relative == "." else "/" + relative.replace(os.sep, "/") + "/"
        if record_folder.split("/")[1] in ("TEMP_DOWNLOAD", "User", "log", "Config"):
            dirs.clear()
            continue
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if (record_folder, name) in SKIPPED or "\t" in name or "\n" in name:
                continue
            size = os.path.getsize(path)
            lines.append("\t".join([name, record_folder, version, "0", "0", str(size), "0"]))
            manifest.append(f"FILE\t{record_folder}\t{name}\t{size}\t{sha256_of(path)}")
    version_dat = ("\n".join(lines) + "\n").encode("utf-8")
    manifest.append(f"FILE\t/Data/\tVersion.dat\t{len(version_dat)}\t"
                    f"{hashlib.sha256(version_dat).hexdigest()}")
    data = os.path.join(dist, "Data")
    write_atomically(os.path.join(data, "Version.dat"), version_dat)
    write_atomically(os.path.join(data, "Version.manifest"),
                     ("\n".join(manifest) + "\n").encode("utf-8"))
    # A signature of an earlier image would not match this manifest.
    try:
        os.unlink(os.path.join(data, "Version.manifest.sig"))
    except FileNotFoundError:
        pass


if __name__ == "__main__":
    main()

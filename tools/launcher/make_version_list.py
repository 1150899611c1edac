#!/usr/bin/python3
"""Writes the install image's version list Data/Version.dat from the files of the image.

  make_version_list.py DIST VERSION
The header is VERSION, "0", "0"; each file below DIST (Linux names; links, the version list,
manifest and signature themselves, and the files that hold the user's settings, Config/ and
Data/MainEnv.ini, left out: an update neither replaces nor deletes them) becomes one record: name, folder ("/", "/Data/",
...), VERSION, "0", "0", its size and 0 for the archive size, which only a release has (the
release builder, testing/peers/update_release.py, writes the served list with its archives'
sizes). UTF-8, tab-separated, one record a line, sorted by folder and name; written to a
temporary file and renamed, so a reader never sees half a list.
"""

import os
import sys

SKIPPED = {("/Data/", "Version.dat"), ("/Data/", "Version.manifest"),
           ("/Data/", "Version.manifest.sig"), ("/Data/", "MainEnv.ini")}


def main():
    dist, version = sys.argv[1], sys.argv[2]
    lines = ["\t".join([version, "0", "0"])]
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
            lines.append("\t".join([name, record_folder, version, "0", "0",
                                    str(os.path.getsize(path)), "0"]))
    target = os.path.join(dist, "Data", "Version.dat")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    temporary = target + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(temporary, target)


if __name__ == "__main__":
    main()

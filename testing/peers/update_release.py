#!/usr/bin/python3
"""Builds a signed release for the launcher's update run, and the install folder that matches it.

  update_release.py keygen DIR
      Makes an Ed25519 key DIR/release.key with the openssl tool and prints the public key as 64
      hex digits (what [VERSION] PUBLIC_KEY holds).
  update_release.py build --key KEY --out DIR [--install DIR] < description.json
      Writes the release below DIR/files/ as the update server serves it: Data/maintenance.dat,
      Data/Version.manifest with its signature Data/Version.manifest.sig (openssl pkeyutl -sign
      -rawin), Data/Version.zip and one archive per file, "<folder>/<name up to its last
      '.'>.zip", holding the file alone under its name (zipfile, deflated). Two files of one
      folder whose archive names are the same ("RSSZentiq" and "RSSZentiq.oxt"), or an archive
      name that is another file's name there, are refused before anything is written: one
      archive would overwrite the other, and the launcher refuses such a release. With --install, also
      lays out the install folder that this release leaves: every file, Data/Version.dat and the
      manifest with its signature.
  update_release.py dist SOURCE --version V > description.json
      A description of every file below SOURCE (the build's install image), each file with the
      versions (V, "0", "0").

The description (JSON):
  {"header": ["1.0", "2024", "A"], "serial": 1, "maintenance": "0",
   "files": [{"folder": "/", "name": "Quorvex Zentiq", "versions": ["1", "0", "0"],
              "text": "...", "base64": "...", "source": "/path", "mode": 493}],
   "extra_records": ["raw Version.dat line", ...],
   "hostile": {"name": "...", "kind": "zipslip|link|two|bomb|badhash|badsig|collide"}}
A file's bytes come from "text", "base64" or "source"; "mode" 0o755 marks a program. Hostile
kinds spoil the archive or the manifest entry of the named file (the version list "Version.dat"
among them) or the signature while the manifest is still signed, so each defence of the
launcher is met on its own; "collide" writes a release whose archive names collide, which is
otherwise refused. extra_records are written into Version.dat as they stand (traversal and
colliding-name records).
"""

import base64
import hashlib
import io
import json
import os
import subprocess
import sys
import zipfile

MANIFEST_MAGIC = "QZ-MANIFEST\t1"


def keygen(folder):
    os.makedirs(folder, exist_ok=True)
    key = os.path.join(folder, "release.key")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    der = subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"],
                         check=True, capture_output=True).stdout
    print(der[-32:].hex())


def archive_name(name):
    dot = name.rfind(".")
    return (name if dot < 0 else name[:dot]) + ".zip"


def file_bytes(entry):
    if "text" in entry:
        return entry["text"].encode("utf-8")
    if "base64" in entry:
        return base64.b64decode(entry["base64"])
    with open(entry["source"], "rb") as f:
        return f.read()


def zip_one(name, data, mode, kind=None):
    """A zip archive holding data under name; kind makes it hostile."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo("../" + name if kind == "zipslip" else name,
                               date_time=(2024, 4, 1, 0, 0, 0))
        info.create_system = 3
        info.compress_type = zipfile.ZIP_DEFLATED
        if kind == "link":
            info.external_attr = (0o120777 << 16)
            data = b"/etc/passwd"
        else:
            info.external_attr = ((0o100000 | mode) << 16)
        if kind == "bomb":
            data = b"\0" * (32 << 20)
        z.writestr(info, data)
        if kind == "two":
            extra = zipfile.ZipInfo("second", date_time=(2024, 4, 1, 0, 0, 0))
            extra.create_system = 3
            extra.external_attr = (0o100644 << 16)
            z.writestr(extra, b"second entry")
    return out.getvalue()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def local_path(root, folder, name):
    return os.path.join(root, folder.strip("/"), name) if folder != "/" else os.path.join(root, name)


def archive_collisions(entries):
    """Texts naming each pair of files of a folder whose archives would be one file; entries are
    (folder, name) pairs, the version list among them."""
    files = set()
    collisions = []
    for folder, name in entries:
        if (folder, name) in files:
            collisions.append(f"{folder}{name} is listed twice")
        files.add((folder, name))
    owners = {}
    for folder, name in sorted(files):
        archive = archive_name(name)
        if (folder, archive) in files:
            collisions.append(f"{folder}{name}: its archive {archive} is a file of the release")
        other = owners.setdefault((folder, archive), name)
        if other != name:
            collisions.append(f"{folder}{other} and {folder}{name} share the archive {archive}")
    return collisions


def build(args):
    desc = json.load(sys.stdin)
    hostile = desc.get("hostile") or {}
    collisions = [] if hostile.get("kind") == "collide" else archive_collisions(
        [(entry["folder"], entry["name"]) for entry in desc.get("files", [])] +
        [("/Data/", "Version.dat")])
    if collisions:
        sys.exit("update_release.py: archive names must be unique:\n  " + "\n  ".join(collisions))
    files_root = os.path.join(args.out, "files")
    header = desc.get("header", ["1.0", "2024", "A"])
    lines = ["\t".join(header)]
    manifest = [MANIFEST_MAGIC, f"SERIAL\t{int(desc.get('serial', 1))}"]
    for entry in desc.get("files", []):
        folder, name = entry["folder"], entry["name"]
        data = file_bytes(entry)
        mode = int(entry.get("mode", 0o644))
        kind = hostile.get("kind") if hostile.get("name") == name else None
        archive = zip_one(name, data, mode, kind)
        write(local_path(files_root, folder, archive_name(name)), archive)
        archive_digest = hashlib.sha256(archive).hexdigest()
        if kind == "badhash":
            archive_digest = ("0" if archive_digest[0] != "0" else "1") + archive_digest[1:]
        size = len(data)
        listed_size = 1000 if kind == "bomb" else size
        versions = entry.get("versions", ["1", "0", "0"])
        lines.append("\t".join([name, folder, *versions, str(listed_size), str(len(archive))]))
        manifest.append(f"FILE\t{folder}\t{name}\t{listed_size}\t{hashlib.sha256(data).hexdigest()}")
        manifest.append(f"ARCHIVE\t{folder}\t{archive_name(name)}\t{len(archive)}\t{archive_digest}")
        if args.install:
            write(local_path(args.install, folder, name), data)
            os.chmod(local_path(args.install, folder, name), mode)
    lines.extend(desc.get("extra_records", []))
    version_dat = ("\n".join(lines) + "\n").encode("utf-8")
    version_kind = hostile.get("kind") if hostile.get("name") == "Version.dat" else None
    version_zip = zip_one("Version.dat", version_dat, 0o644, version_kind)
    write(os.path.join(files_root, "Data", "Version.zip"), version_zip)
    version_zip_digest = hashlib.sha256(version_zip).hexdigest()
    if version_kind == "badhash":
        version_zip_digest = ("0" if version_zip_digest[0] != "0" else "1") + version_zip_digest[1:]
    manifest.append(f"FILE\t/Data/\tVersion.dat\t{len(version_dat)}\t"
                    f"{hashlib.sha256(version_dat).hexdigest()}")
    manifest.append(f"ARCHIVE\t/Data/\tVersion.zip\t{len(version_zip)}\t{version_zip_digest}")
    manifest_bytes = ("\n".join(manifest) + "\n").encode("utf-8")
    manifest_path = os.path.join(files_root, "Data", "Version.manifest")
    write(manifest_path, manifest_bytes)
    signature_path = manifest_path + ".sig"
    subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", args.key, "-in",
                    manifest_path, "-out", signature_path], check=True)
    if hostile.get("kind") == "badsig":
        with open(signature_path, "r+b") as f:
            first = f.read(1)
            f.seek(0)
            f.write(bytes([first[0] ^ 1]))
    write(os.path.join(files_root, "Data", "maintenance.dat"),
          desc.get("maintenance", "0").encode("utf-8"))
    if args.install:
        data = os.path.join(args.install, "Data")
        write(os.path.join(data, "Version.dat"), version_dat)
        write(os.path.join(data, "Version.manifest"), manifest_bytes)
        with open(signature_path, "rb") as f:
            write(os.path.join(data, "Version.manifest.sig"), f.read())


def dist(source, version):
    files = []
    for folder, _, names in sorted(os.walk(source)):
        rel = os.path.relpath(folder, source)
        record_folder = "/" if rel == "." else "/" + rel.replace(os.sep, "/") + "/"
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            # The version list and the release's own files, and the user's settings, which an
            # update neither replaces nor deletes.
            if record_folder == "/Data/" and name in ("Version.dat", "Version.manifest",
                                                      "Version.manifest.sig", "MainEnv.ini"):
                continue
            if record_folder.split("/")[1] in ("Config", "User", "log", "TEMP_DOWNLOAD"):
                continue
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            files.append({"folder": record_folder, "name": name, "versions": [version, "0", "0"],
                          "source": os.path.abspath(path), "mode": mode})
    json.dump({"header": [version, "0", "0"], "serial": 1, "maintenance": "0",
               "files": files}, sys.stdout, indent=1)


def main():
    import argparse
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    k = sub.add_parser("keygen")
    k.add_argument("folder")
    b = sub.add_parser("build")
    b.add_argument("--key", required=True)
    b.add_argument("--out", required=True)
    b.add_argument("--install", default="")
    d = sub.add_parser("dist")
    d.add_argument("source")
    d.add_argument("--version", default="1")
    args = parser.parse_args()
    if args.command == "keygen":
        keygen(args.folder)
    elif args.command == "build":
        build(args)
    else:
        dist(args.source, args.version)


if __name__ == "__main__":
    main()

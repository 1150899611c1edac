#!/usr/bin/python3
"""Prepares the demo of the launcher updating itself ("./demo.sh update").

  update_demo.py prepare DIST INSTALL WORK
      Makes a release key in WORK/key and builds the next release of INSTALL (a demo layout of
      the install image DIST, with the version list and manifest the build wrote) into
      WORK/release: every file of DIST again, with new versions and the serial after the
      install's, the launcher among them (marked at its end, as a program file may be, so that
      it differs from the one in place and the restart tool has a launcher to swap in). The
      install's own settings (Config/, the user's data, the broker's authority) are not part of
      the release, so the update leaves them alone. Prints the public key.
  update_demo.py point INSTALL PORT KEY
      Turns the update check of INSTALL on against the update server on localhost:PORT, trusting
      the release key KEY ([VERSION] DOWNLOAD=1, URL, PUBLIC_KEY of Config/System.ini).

The update server (update_server.py --release WORK/release --certs INSTALL/certs) speaks TLS with
the broker's certificate, which the install already trusts (Data/g-cacert.pem).
"""

import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "broker"))
from demo_config import set_ini_values  # noqa: E402

RELEASE = os.path.join(HERE, "update_release.py")
# Files of an install that belong to the install, not to a release.
KEPT_FOLDERS = ("/Config/", "/User/", "/log/", "/certs/", "/TEMP_DOWNLOAD/")
KEPT_FILES = {("/Data/", "g-cacert.pem"), ("/Data/", "MainEnv.ini")}
LAUNCHER = "VARENDA DodivId"


def describe(dist, version, serial, work):
    out = subprocess.run([sys.executable, RELEASE, "dist", dist, "--version", version],
                         check=True, capture_output=True, text=True).stdout
    description = json.loads(out)
    description["serial"] = serial
    for entry in description["files"]:
        if entry["folder"] == "/" and entry["name"] == LAUNCHER:
            marked = os.path.join(work, LAUNCHER)
            shutil.copyfile(entry["source"], marked)
            with open(marked, "ab") as f:
                f.write(f"\nrelease {serial}\n".encode())
            entry["source"] = marked
    description["files"] = [
        f for f in description["files"]
        if not f["folder"].startswith(KEPT_FOLDERS) and (f["folder"], f["name"]) not in KEPT_FILES
    ]
    return json.dumps(description)


def build(key, out, description):
    subprocess.run([sys.executable, RELEASE, "build", "--key", key, "--out", out],
                   input=description, check=True, text=True, stdout=subprocess.DEVNULL)


def installed_serial(install):
    """The serial of the install's manifest (1 when it has none)."""
    try:
        with open(os.path.join(install, "Data", "Version.manifest"), encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "SERIAL" and len(fields) == 2:
                    return int(fields[1])
    except FileNotFoundError:
        pass
    return 1


def prepare(dist, install, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    public_key = subprocess.run([sys.executable, RELEASE, "keygen", os.path.join(work, "key")],
                                check=True, capture_output=True, text=True).stdout.strip()
    key = os.path.join(work, "key", "release.key")
    serial = installed_serial(install) + 1
    build(key, os.path.join(work, "release"), describe(dist, f"update-{serial}", serial, work))
    print(public_key)


def point(install, port, key):
    set_ini_values(os.path.join(install, "Config", "System.ini"),
                   {"VERSION": {"DOWNLOAD": "1", "URL": f"https://localhost:{port}",
                                "PUBLIC_KEY": key}})


def main(argv):
    if len(argv) == 4 and argv[0] == "prepare":
        prepare(*argv[1:])
    elif len(argv) == 4 and argv[0] == "point":
        point(*argv[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

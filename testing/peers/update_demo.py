#!/usr/bin/python3
"""Prepares the demo of the launcher updating itself ("./demo.sh update").

  update_demo.py prepare DIST INSTALL WORK
      Makes a release key in WORK/key, marks INSTALL (a demo layout of the install image DIST)
      as release 1 of DIST (its Data/Version.dat and the signed manifest), and builds release 2
      into WORK/release: every file of DIST again, with new versions, the launcher among them.
      The install's own settings (Config/, the user's data, the broker's authority) are not part
      of either release, so the update leaves them alone. Prints the public key.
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


def describe(dist, version, serial):
    out = subprocess.run([sys.executable, RELEASE, "dist", dist, "--version", version],
                         check=True, capture_output=True, text=True).stdout
    description = json.loads(out)
    description["serial"] = serial
    description["files"] = [
        f for f in description["files"]
        if not f["folder"].startswith(KEPT_FOLDERS) and (f["folder"], f["name"]) not in KEPT_FILES
    ]
    return json.dumps(description)


def build(key, out, description, install=""):
    command = [sys.executable, RELEASE, "build", "--key", key, "--out", out]
    if install:
        command += ["--install", install]
    subprocess.run(command, input=description, check=True, text=True,
                   stdout=subprocess.DEVNULL)


def prepare(dist, install, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    public_key = subprocess.run([sys.executable, RELEASE, "keygen", os.path.join(work, "key")],
                                check=True, capture_output=True, text=True).stdout.strip()
    key = os.path.join(work, "key", "release.key")
    # Release 1 as the install holds it: its version list and manifest go into the install.
    base = os.path.join(work, "installed")
    build(key, os.path.join(work, "release1"), describe(dist, "1", 1), base)
    for name in ("Version.dat", "Version.manifest", "Version.manifest.sig"):
        shutil.copyfile(os.path.join(base, "Data", name), os.path.join(install, "Data", name))
    shutil.rmtree(base)
    build(key, os.path.join(work, "release"), describe(dist, "2", 2))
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

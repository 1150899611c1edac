"""Settings of an install folder that runs against the simulated broker.

  demo_config.py install DIR [--login ID]
  demo_config.py pdf-handler DIR     DIR/mimeapps.list: PDF files open in the demo's viewer

write_server_config (called by sim_broker.py --demo once it listens) points the install folder at
the broker: the broker's authority as Data/g-cacert.pem, the test environment ([SYSENV] TYPE=1,
which also gives the main window its test-environment title) and the broker's two addresses as
the test gateway, push and maintenance hosts and the news host of Config/System.ini, and the chart
service at the broker's history files and feed.

write_install_defaults (the "install" command, run by demo.sh on its copy of the install folder)
sets what a demo user starts with: no update check ([VERSION] DOWNLOAD=0), the demo login id
saved in Config/CommInfo.ini (unless the program has saved a login choice there), order confirmation and acceptance windows on in the default
user settings (Data/MainEnv.ini), and the shipped demo layout (rate board, rate panel, order
entry) as the install's default screen layout (Data/ScreenLayoutinfo1.dat and its _.ini), which a
user without a layout of their own starts with.

Files are edited in place the way the client's INI reader sees them: section and key names
compare without case, every other line (comments, unknown keys, order) is kept, a missing key is
added at the end of its section and a missing section at the end of the file. Each file is
written to a temporary file and renamed over the old one.
"""

import argparse
import os
import re
import shutil

DEMO_LOGIN_ID = "zq100001"

_SECTION = re.compile(r"^\s*\[([^\]]*)\]")


def set_ini_values(path, values):
    """Sets {section: {key: value}} in the INI file at path (created when missing)."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        lines = []
    for section, keys in values.items():
        for key, value in keys.items():
            if "\n" in value or "\r" in value:
                raise ValueError(f"a value of [{section}] {key} holds a line break")
            lines = _set_one(lines, section, key, value)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def get_ini_value(path, section, key):
    """The value of [section] key in the INI file at path, or None (no file, no such key)."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    current = None
    for line in lines:
        match = _SECTION.match(line)
        if match:
            current = match.group(1).strip()
            continue
        name, sep, value = line.partition("=")
        if (sep and current is not None and current.lower() == section.lower()
                and not line.lstrip().startswith(";") and name.strip().lower() == key.lower()):
            return value.strip()
    return None


def write_pdf_handler(folder, handler="mupdf.desktop"):
    """A mimeapps.list in `folder` that names `handler` as the opener of PDF files, for the
    XDG_CONFIG_DIRS of the demo's program: the agreement documents open in the viewer the demo
    installs (a user's own choice in their mimeapps.list still comes first)."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "mimeapps.list")
    set_ini_values(path, {"Default Applications": {"application/pdf": handler}})
    return path


def _set_one(lines, section, key, value):
    entry = f"{key}={value}"
    current = None
    section_end = None
    for i, line in enumerate(lines):
        match = _SECTION.match(line)
        if match:
            if current is not None and current.lower() == section.lower():
                break
            current = match.group(1).strip()
            if current.lower() == section.lower():
                section_end = i + 1
            continue
        if current is None or current.lower() != section.lower():
            continue
        name, sep, _ = line.partition("=")
        if sep and not line.lstrip().startswith(";") and name.strip().lower() == key.lower():
            return lines[:i] + [entry] + lines[i + 1:]
        if line.strip():
            section_end = i + 1
    if section_end is None:
        tail = [""] if lines and lines[-1].strip() else []
        return lines + tail + [f"[{section}]", entry]
    return lines[:section_end] + [entry] + lines[section_end:]


def write_server_config(folder, gateway_port, push_port, ca_file, feed_port, chart_base="/hist/"):
    """Points the install folder at a broker listening on 127.0.0.1 (as "localhost", the name its
    certificate holds)."""
    for sub in ("Config", "Data"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    ca_target = os.path.join(folder, "Data", "g-cacert.pem")
    shutil.copyfile(ca_file, ca_target + ".tmp")
    os.replace(ca_target + ".tmp", ca_target)
    set_ini_values(os.path.join(folder, "Config", "System.ini"), {
        "SYSENV": {"TYPE": "1"},
        "SERVER": {"TestGatewayHost": f"localhost:{int(gateway_port)}",
                   "TestPushHost": f"localhost:{int(push_port)}",
                   "TestMaintenanceHost": f"localhost:{int(gateway_port)}",
                   # The XML news feed is served on the gateway's port.
                   "NewsHost": f"localhost:{int(gateway_port)}",
                   # The history files on the gateway's port, the feed on its own.
                   "DefaultChartServiceUrl":
                       f"https://localhost:{int(gateway_port)}/{chart_base.strip('/')}",
                   "DefaultChartRealServer": f"localhost:{int(feed_port)}"},
    })


def write_install_defaults(folder, login_id=DEMO_LOGIN_ID):
    """No update check, the saved login id and a demo user's default settings."""
    if not re.fullmatch(r"[A-Za-z0-9]{1,16}", login_id):
        raise ValueError(f"{login_id!r} is not a login id")
    for sub in ("Config", "Data"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    set_ini_values(os.path.join(folder, "Config", "System.ini"), {"VERSION": {"DOWNLOAD": "0"}})
    comm_info = os.path.join(folder, "Config", "CommInfo.ini")
    # Only a folder whose program never saved a login choice gets the demo id: what the user
    # chose at a login (another id saved, or none) stays.
    if get_ini_value(comm_info, "LOGIN", "SAVE") is None:
        set_ini_values(comm_info, {"LOGIN": {"SAVE": "1", "ID": login_id}})
    set_ini_values(os.path.join(folder, "Data", "MainEnv.ini"), {
        "ORDER_CONFIRM_NOTUSE": {"CHECK": "0"},
        "ORDER_ACCEPT_NOTUSE": {"CHECK": "0"},
    })
    data = os.path.join(folder, "Data")
    for source, target in (("DemoLayout1.dat", "ScreenLayoutinfo1.dat"),
                           ("DemoLayout1_.ini", "ScreenLayoutinfo1_.ini")):
        if os.path.exists(os.path.join(data, source)):
            shutil.copyfile(os.path.join(data, source), os.path.join(data, target + ".tmp"))
            os.replace(os.path.join(data, target + ".tmp"), os.path.join(data, target))


def main():
    parser = argparse.ArgumentParser(description="Demo settings of an install folder.")
    sub = parser.add_subparsers(dest="command", required=True)
    install = sub.add_parser("install")
    install.add_argument("folder")
    install.add_argument("--login", default=DEMO_LOGIN_ID)
    pdf = sub.add_parser("pdf-handler")
    pdf.add_argument("folder")
    args = parser.parse_args()
    if args.command == "pdf-handler":
        write_pdf_handler(args.folder)
    else:
        write_install_defaults(args.folder, args.login)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes a throw-away certificate authority and server certificates for local test servers.

Usage: make_test_certs.py OUTDIR
Writes ca.pem (the authority the client trusts), localhost.pem/localhost.key (DNS name
"localhost"), otherhost.pem/otherhost.key (DNS name "otherhost.invalid", signed by the same
authority, for host-name check failures) and cnlocalhost.pem/cnlocalhost.key (common name
"localhost" but DNS name "otherhost.invalid": a certificate for another host, which a client must
not accept on its common name). Uses the openssl command-line tool.
"""

import os
import subprocess
import sys


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def server_cert(name, dns, cwd, cn=None):
    ext = os.path.abspath(os.path.join(cwd, f"{name}.ext"))
    with open(ext, "w", encoding="ascii") as f:
        f.write(f"subjectAltName=DNS:{dns}\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", f"{name}.key",
            "-subj", f"/CN={cn or dns}", "-out", f"{name}.csr", cwd=cwd)
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "2", "-sha256", "-extfile", ext, "-out", f"{name}.pem",
            cwd=cwd)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "ca.key", "-days", "2",
            "-subj", "/CN=Test Authority", "-sha256", "-out", "ca.pem", cwd=out)
    server_cert("localhost", "localhost", out)
    server_cert("otherhost", "otherhost.invalid", out)
    server_cert("cnlocalhost", "otherhost.invalid", out, cn="localhost")


if __name__ == "__main__":
    main()

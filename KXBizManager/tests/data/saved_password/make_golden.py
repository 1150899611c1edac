#!/usr/bin/env python3
"""Makes the golden saved-password files with the OpenSSL command-line tool.

For each case it writes <name>.password (the password's CP932 bytes) and <name>.dat (what the
client must store for it): RC4 from the start of the key stream, keyed with the MD5 digest of
the pass phrase "birchlampvoice" (its 14 bytes, no terminator), without salt.

OpenSSL 3 keeps RC4 in its legacy provider. Run from this folder: python3 make_golden.py
"""

import subprocess

PASS_PHRASE = b"birchlampvoice"

CASES = {
    "ascii": "Secret123".encode("ascii"),
    # Double-byte characters and a single-byte katakana.
    "cp932": "パスワード漢字ｱ9".encode("cp932"),
    # The longest password that is saved: 256 bytes.
    "longest": bytes(0x21 + i % 94 for i in range(256)),
}


def openssl(args, data):
    return subprocess.run(["openssl"] + args, input=data, capture_output=True,
                          check=True).stdout


def main():
    key = openssl(["dgst", "-md5", "-binary"], PASS_PHRASE)
    assert len(key) == 16
    for name, password in CASES.items():
        encrypted = openssl(["enc", "-rc4", "-nosalt", "-K", key.hex(),
                             "-provider", "legacy", "-provider", "default"], password)
        assert len(encrypted) == len(password)
        with open(name + ".password", "wb") as f:
            f.write(password)
        with open(name + ".dat", "wb") as f:
            f.write(encrypted)


if __name__ == "__main__":
    main()

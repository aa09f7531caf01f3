#!/usr/bin/env python3
"""Writes the platform's allowed-site list: one 64-byte record per host (the host, a NUL, zero filler), each
enciphered with AES-128 in ECB mode under the site key (by default the development key of the build)."""
import argparse
import os

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

DEV_KEY = "000102030405060708090a0b0c0d0e0f"


def records(hosts):
    out = b""
    for host in hosts:
        raw = host.encode("ascii")
        if len(raw) > 63:
            raise SystemExit("sitelist: a host is longer than 63 characters: " + host)
        out += raw + b"\0" * (64 - len(raw))
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("out", help="the list file to write (its folders are made)")
    p.add_argument("hosts", nargs="+", help="host names, with their port where the address has one")
    p.add_argument("--key", default=DEV_KEY, help="the site key, 32 hex digits")
    a = p.parse_args()
    enc = Cipher(algorithms.AES(bytes.fromhex(a.key)), modes.ECB()).encryptor()
    data = enc.update(records(a.hosts)) + enc.finalize()
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    with open(a.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

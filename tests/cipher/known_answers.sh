#!/usr/bin/env bash
# How the known answers of cipher_test.cpp were made: the openssl 3.0 command
# line (DES through its legacy provider), then the same with python3's
# cryptography module. Prints both; they must agree with each other and with
# the test's tables.
set -euo pipefail
K=133457799BBCDFF1
des() { openssl enc -des-ecb -provider legacy -provider default -K $K -nopad | xxd -p; }
echo "DES $K:"
printf 'secret++' | des
printf '++++++++' | des
printf '\x08\x08\x08\x08\x08\x08\x08\x08' | des
P=58203716494285061739
KEY=$(printf '%s' "${P:0:10}" | openssl dgst -sha256 -binary | xxd -p -c 64)
IV=$(printf '%s' "${P:10:10}" | openssl dgst -sha256 -binary | xxd -p -c 64 | cut -c1-32)
aes() { openssl enc -aes-256-cbc -K "$KEY" -iv "$IV" -nopad | xxd -p -c 64; }
echo "default passphrase: key $KEY iv $IV"
printf 'abcde\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a' | aes
(printf '0123456789abcdef'; printf '\x0f%.0s' $(seq 16)) | aes
python3 - <<'PY'
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
import hashlib
try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
except ImportError:
    TripleDES = algorithms.TripleDES
key = bytes.fromhex("133457799BBCDFF1")
d = Cipher(TripleDES(key * 3), modes.ECB()).encryptor()  # one key three times is DES
print("python DES:", d.update(b"secret++").hex(), d.update(b"++++++++").hex(), d.update(b"\x08" * 8).hex())
p = b"58203716494285061739"
k, iv = hashlib.sha256(p[:10]).digest(), hashlib.sha256(p[10:]).digest()[:16]
for text in (b"abcde", b"0123456789abcdef"):
    n = (len(text) // 16 + 1) * 16
    e = Cipher(algorithms.AES(k), modes.CBC(iv)).encryptor()
    print("python AES:", (e.update(text + bytes([n - len(text) - 1]) * (n - len(text))) + e.finalize()).hex())
seed = bytes(i * i % 256 for i in range(64))
print("seed passphrase:", "".join("%02X" % ((seed[i] + seed[63 - i]) % 256) for i in range(10)))
PY

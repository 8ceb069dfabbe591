"""A certificate authority made for one run, and one server certificate for every test host.

The CA's key never leaves the run folder and the CA is trusted only inside the world's mount
namespace (its bundle is bind-mounted over the system one there).
"""

import os
import subprocess

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


def make(folder, hosts, run_id):
    """Writes ca.crt, site.crt and site.key into `folder`; returns their paths."""
    os.makedirs(folder, exist_ok=True)
    ca_key = os.path.join(folder, "ca.key")
    ca_crt = os.path.join(folder, "ca.crt")
    key = os.path.join(folder, "site.key")
    csr = os.path.join(folder, "site.csr")
    crt = os.path.join(folder, "site.crt")
    ext = os.path.join(folder, "site.ext")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    _openssl(["req", "-x509", *ec, "-keyout", ca_key, "-out", ca_crt, "-days", "3",
              "-subj", f"/O=Pravela e2e/CN=Pravela e2e test CA {run_id}",
              "-addext", "basicConstraints=critical,CA:TRUE",
              "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    _openssl(["req", *ec, "-keyout", key, "-out", csr, "-subj", f"/CN={hosts[0]}"])
    names = ",".join(f"DNS:{host}" for host in hosts)
    with open(ext, "w", encoding="utf-8") as f:
        f.write(f"subjectAltName={names},IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    _openssl(["x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial",
              "-out", crt, "-days", "2", "-extfile", ext])
    return {"ca": ca_crt, "cert": crt, "key": key}


def bundle(ca_crt, path):
    """The system's trusted CAs plus the run's CA, as one PEM file at `path`."""
    with open(path, "wb") as out:
        try:
            with open(SYSTEM_BUNDLE, "rb") as f:
                out.write(f.read())
        except FileNotFoundError:
            pass
        with open(ca_crt, "rb") as f:
            out.write(b"\n" + f.read())
    return path


def _openssl(args):
    result = subprocess.run(["openssl", *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"openssl {args[0]} failed: {result.stderr.strip()}")

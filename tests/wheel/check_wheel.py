"""Checks a repaired wheel installed in the environment that runs this script.

Usage: python check_wheel.py WHEEL --policy DIR

- the wheel holds the module as the package quorum_core (its __init__ the
  extension, with its stubs and py.typed), the license files and nothing
  else loose in site-packages, and its metadata carries the README and the
  classifiers;
- the module exports its entry point and no other symbol;
- the installed module loads GMP from the wheel's own copy
  (quorum_core.libs/) and no library outside the allowed set of the wheel's
  manylinux tag (auditwheel's policy file in DIR);
- every function runs (smoke.py), the stubs match the module (stubtest) and a
  typed client of them passes `mypy --strict`.
"""
import argparse
import email
import json
import os
import pathlib
import re
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parent


def fail(message):
    sys.exit("check_wheel: " + message)


def check_contents(wheel):
    with zipfile.ZipFile(wheel) as z:
        names = z.namelist()
        metadata_name = next(n for n in names if n.endswith(".dist-info/METADATA"))
        metadata = email.message_from_bytes(z.read(metadata_name))
    for wanted in ("quorum_core/__init__.abi3.so", "quorum_core/__init__.pyi", "quorum_core/py.typed"):
        if wanted not in names:
            fail("%s missing from the wheel" % wanted)
    # What a wheel adds to site-packages must belong to this distribution.
    top = {n.split("/")[0] for n in names}
    loose = {t for t in top if not re.fullmatch(r"quorum_core(\.libs|-[^/]*\.dist-info)?", t)}
    if loose:
        fail("the wheel puts %s loose into site-packages" % sorted(loose))
    if not any(re.fullmatch(r"quorum_core\.libs/libgmp-[0-9a-f]+\.so\.[0-9.]+", n) for n in names):
        fail("no grafted GMP in quorum_core.libs/: %s" % names)
    licenses = {pathlib.PurePath(n).name for n in names if ".dist-info/licenses/" in n}
    for wanted in ("GMP.txt", "GMP-LGPL-3.0.txt", "GMP-GPL-3.0.txt", "GMP-GPL-2.0.txt", "xxHash.txt"):
        if wanted not in licenses:
            fail("license file %s missing from .dist-info/licenses" % wanted)
    if metadata.get("Description-Content-Type") != "text/markdown" or "quorum-core" not in metadata.get_payload():
        fail("the README is not the long description")
    classifiers = metadata.get_all("Classifier") or []
    for wanted in ("Programming Language :: Python :: 3.10", "Operating System :: POSIX :: Linux"):
        if wanted not in classifiers:
            fail("classifier %r missing" % wanted)


def allowed_libraries(wheel, policy_dir):
    tag = re.search(r"(manylinux_\d+_\d+)_x86_64", pathlib.Path(wheel).name)
    if not tag:
        fail("the wheel has no manylinux tag: %s" % wheel)
    policies = json.loads((pathlib.Path(policy_dir) / "manylinux-policy.json").read_text())
    policy = next(p for p in policies if p["name"] == tag.group(1))
    return set(policy["lib_whitelist"])


def check_libraries(allowed):
    site = pathlib.Path(sysconfig.get_paths()["platlib"])
    module = site / "quorum_core" / "__init__.abi3.so"
    own = site / "quorum_core.libs"
    out = subprocess.run(["ldd", str(module)], capture_output=True, text=True, check=True).stdout
    gmp = None
    for line in out.splitlines():
        line = line.strip()
        name = line.split()[0]
        if "=>" not in line:
            continue  # the vDSO and the dynamic loader
        path = line.split("=>")[1].split("(")[0].strip()
        if name.startswith("libgmp"):
            gmp = pathlib.Path(path)
            if gmp.parent.resolve() != own.resolve():
                fail("GMP resolves to %s, not to the wheel's copy in %s" % (path, own))
        elif name not in allowed:
            fail("%s needs %s (%s), which its tag does not allow" % (module.name, name, path))
    if gmp is None:
        fail("the module does not load GMP at all:\n" + out)
    print(out, end="")


def check_exports():
    module = pathlib.Path(sysconfig.get_paths()["platlib"]) / "quorum_core" / "__init__.abi3.so"
    out = subprocess.run(["nm", "-D", "--defined-only", str(module)], capture_output=True, text=True,
                         check=True).stdout
    exported = sorted(line.split()[-1] for line in out.splitlines() if line.strip())
    if exported != ["PyInit_quorum_core"]:
        fail("the module exports more than its entry point: %s" % exported)


def run(*command, **kwargs):
    print("+", " ".join(map(str, command)), flush=True)
    subprocess.run(command, check=True, **kwargs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("wheel")
    parser.add_argument("--policy", required=True, help="auditwheel's policy folder")
    args = parser.parse_args()
    check_contents(args.wheel)
    check_libraries(allowed_libraries(args.wheel, args.policy))
    check_exports()
    # From an empty folder, so that nothing but the installed module is found.
    with tempfile.TemporaryDirectory() as empty:
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "MYPYPATH")}
        env["MYPY_CACHE_DIR"] = os.path.join(empty, "mypy_cache")
        run(sys.executable, HERE / "smoke.py", cwd=empty, env=env)
        run(sys.executable, "-m", "mypy.stubtest", "quorum_core",
            "--allowlist", HERE.parent / "typing" / "stubtest_allowlist.txt", cwd=empty, env=env)
        run(sys.executable, "-m", "mypy", "--strict", HERE.parent / "typing" / "client.py", cwd=empty, env=env)
    print("check_wheel: %s passed" % pathlib.Path(args.wheel).name)


if __name__ == "__main__":
    main()

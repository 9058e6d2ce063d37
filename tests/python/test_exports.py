"""The module binds nothing but its entry point into the process: the weak and
unique symbols of the standard library's templates it instantiates stay its
own, so another extension's copies never replace them (or the reverse)."""
import subprocess

import quorum_core


def test_the_module_exports_only_its_entry_point():
    out = subprocess.run(["nm", "-D", "--defined-only", quorum_core.__file__], capture_output=True, text=True,
                         check=True).stdout
    assert [line.split()[-1] for line in out.splitlines() if line.strip()] == ["PyInit_quorum_core"]

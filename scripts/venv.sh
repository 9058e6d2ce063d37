# Sourced by the scripts: the virtual environment they install into and run
# from, build/venv, made on first use with the first python3 on PATH. Nothing
# is installed into that interpreter itself, which may be externally managed
# (Debian's python3 refuses pip installs outside a virtual environment).
# Sets `py` to the environment's interpreter. QUORUM_PYTHON picks another base
# interpreter (3.10 or newer).
venv="$root/build/venv"
if [ ! -x "$venv/bin/python" ]; then
  "${QUORUM_PYTHON:-python3}" -m venv "$venv" || {
    echo "could not make $venv: on Debian, apt-get install python3-venv" >&2
    exit 1
  }
fi
py="$venv/bin/python"

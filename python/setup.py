"""The extension kelvara._kelvara, built against the installed libkelvara that pkg-config finds
(PKG_CONFIG_PATH names another prefix); the rest of the metadata is in pyproject.toml."""

import shlex
import subprocess
import sys

from setuptools import Extension, setup


def pkg_config(*options):
    try:
        run = subprocess.run(["pkg-config", *options, "kelvara"], capture_output=True, text=True)
    except FileNotFoundError:
        sys.exit("kelvara: pkg-config is missing; install it (Debian: apt install pkg-config)")
    if run.returncode != 0:
        sys.exit("kelvara: pkg-config finds no libkelvara: install libkelvara-dev, or set "
                 f"PKG_CONFIG_PATH to the folder of its kelvara.pc\n{run.stderr.strip()}")
    return run.stdout.strip()


setup(
    version=pkg_config("--modversion"),
    ext_modules=[Extension(
        "kelvara._kelvara", ["_kelvara.c"],
        extra_compile_args=shlex.split(pkg_config("--cflags")),
        extra_link_args=shlex.split(pkg_config("--libs")),
    )],
)

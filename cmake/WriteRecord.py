"""Writes the INSTALLER and RECORD of an installed Python distribution, as an installer from a
wheel would: RECORD has every file of its package and of its .dist-info with its hash and size,
paths relative to the site folder. Run at install time, after stripping, so the hashes are the
installed files'. Usage: WriteRecord.py SITE_DIR PACKAGE DIST_INFO INSTALLER"""

import base64
import csv
import hashlib
import pathlib
import sys

site, package, dist_info, installer = pathlib.Path(sys.argv[1]), *sys.argv[2:5]
(site / dist_info / "INSTALLER").write_text(installer + "\n")
record = site / dist_info / "RECORD"
files = [path for folder in (package, dist_info) for path in (site / folder).rglob("*")
         if path.is_file() and path != record and "__pycache__" not in path.parts]
with record.open("w", newline="") as out:
    writer = csv.writer(out, lineterminator="\n")
    for path in sorted(files):
        data = path.read_bytes()
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        writer.writerow([path.relative_to(site).as_posix(), f"sha256={digest}", len(data)])
    writer.writerow([record.relative_to(site).as_posix(), "", ""])

#!/usr/bin/env python3
"""Rewrites packages made by CPack so that their bytes depend only on the
names and contents of the files in them: every entry dated
SOURCE_DATE_EPOCH, in name order, with mode 0755 or 0644 whatever the
builder's umask; in a tarball, owned by root whoever built it, and gzip
without a time or a name; in a zip, no extra fields (which would carry the
builder's user, group and times).

    SOURCE_DATE_EPOCH=T repack.py PACKAGE...
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def mode_of(mode, folder):
    """The mode an entry is packed with, whatever the builder's umask made
    it: folders and programs 0755, other files 0644."""
    return 0o755 if folder or mode & 0o111 else 0o644


def repack_tarball(path, epoch):
    with tarfile.open(path, "r:gz") as old:
        members = sorted(old.getmembers(), key=lambda m: m.name)
        contents = {m.name: old.extractfile(m).read() for m in members if m.isfile()}
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as new:
        for m in members:
            m.uid = m.gid = 0
            m.uname = m.gname = "root"
            m.mtime = epoch
            m.mode = mode_of(m.mode, m.isdir())
            new.addfile(m, io.BytesIO(contents[m.name]) if m.isfile() else None)
    with open(path, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(packed.getvalue())


def repack_zip(path, epoch):
    with zipfile.ZipFile(path) as old:
        entries = sorted(old.infolist(), key=lambda e: e.filename)
        contents = {e.filename: old.read(e) for e in entries}
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip holds no time before 1980
    with zipfile.ZipFile(path, "w") as new:
        for e in entries:
            info = zipfile.ZipInfo(e.filename, date_time=stamp)
            info.create_system = 3  # Unix: the mode below is read
            kind = e.external_attr & ~(0o7777 << 16)  # the file's type, and the DOS attributes
            info.external_attr = kind | mode_of(e.external_attr >> 16, e.is_dir()) << 16
            info.compress_type = zipfile.ZIP_STORED if e.is_dir() else zipfile.ZIP_DEFLATED
            new.writestr(info, contents[e.filename])


def main():
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    for path in sys.argv[1:]:
        if path.endswith(".tar.gz"):
            repack_tarball(path, epoch)
        elif path.endswith(".zip"):
            repack_zip(path, epoch)
        else:
            sys.exit(f"repack.py: no way to repack {path}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A pass-through FUSE view of SOURCE at MOUNT, for tests (runs in the foreground).

  loopfs.py [--delay-ms N] [--drop-mtime-only] [--hold-rules FILE] SOURCE MOUNT

--delay-ms N        every call waits N ms first, like a slow network share.
--drop-mtime-only   a time set that leaves one of the two times alone
                    (UTIME_OMIT, as in a set of the last-write time only)
                    answers success and changes nothing, as every libfuse2
                    high-level file system does that does not declare
                    flag_utime_omit_ok. Without it such sets are honoured.
--hold-rules FILE   a call whose operation and path match a line "OP PATTERN"
                    of FILE (fusepy's operation names: opendir, readdir,
                    getattr, open, utimens, release, ...; PATTERN an fnmatch
                    pattern of the path inside the mount, such as /S or
                    /S/a*.txt) waits until that line is gone from FILE, like a
                    share that stops answering; a line never removed holds
                    forever. Each hold, as it starts, is appended to
                    FILE.held as "OP PATH", so a test can wait until its call
                    is held. Calls run on several threads: one held call
                    holds nothing else.
                    A line "fail OP PATTERN" in the same FILE makes matching
                    calls fail with EIO instead, like a disk or a share that
                    gives up on one file, for as long as the line is there;
                    each such answer is appended to FILE.failed as "OP PATH".

No lock operations are declared, so flock() is handled by the kernel locally.
Exits 77 when nothing could be mounted (no fusepy, no /dev/fuse, not allowed).
"""
import argparse
import ctypes
import errno
import fnmatch
import os
import signal
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    try:  # the same module under its upstream name; python3-fuse is another library
        from fuse import FUSE, FuseOSError, Operations
    except ImportError:
        print("loopfs: fusepy is not installed (Debian: python3-fusepy)", file=sys.stderr)
        sys.exit(77)

# libfuse's own "was this call interrupted", from the library fusepy loaded.
fuse_interrupted = getattr(getattr(sys.modules.get(FUSE.__module__), "_libfuse", None), "fuse_interrupted", None)

UTIME_NOW, UTIME_OMIT = (1 << 30) - 1, (1 << 30) - 2
AT_FDCWD, AT_SYMLINK_NOFOLLOW = -100, 0x100
libc = ctypes.CDLL(None, use_errno=True)


class Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


def timespec_of(nanoseconds):
    # fusepy hands UTIME_NOW / UTIME_OMIT over as tv_sec 0 plus that many ns.
    if nanoseconds in (UTIME_NOW, UTIME_OMIT):
        return Timespec(0, nanoseconds)
    return Timespec(*divmod(nanoseconds, 10**9))


class LoopFS(Operations):
    use_ns = True

    def __init__(self, source, delay_ms, honour_omit, hold_rules=None):
        self.source = os.path.realpath(source)
        self.delay = delay_ms / 1000.0
        self.hold_rules = hold_rules
        self.mounted = False
        if honour_omit:
            # Lets libfuse2 pass a set of only one of the two times on.
            self.flag_utime_omit_ok = 1

    def __call__(self, op, path, *args):
        if self.hold_rules:
            self.hold(op, path)
        if self.delay:
            time.sleep(self.delay)
        if self.hold_rules and self.matching_rule(op, path, "fail") is not None:
            with open(self.hold_rules + ".failed", "a", encoding="utf-8", errors="surrogateescape") as failed:
                failed.write(f"{op} {path}\n")
            raise FuseOSError(errno.EIO)
        return super().__call__(op, self.source + path, *args)

    def matching_rule(self, op, path, kind="hold"):
        try:
            with open(self.hold_rules, encoding="utf-8", errors="surrogateescape") as rules:
                for line in rules:
                    words = line.rstrip("\n").split(" ", 1 if kind == "hold" else 2)
                    if kind != "hold":
                        if words[0] != kind:
                            continue
                        words = words[1:]
                    if len(words) == 2 and words[0] == op and fnmatch.fnmatchcase(path, words[1]):
                        return line
        except FileNotFoundError:
            pass
        return None

    def hold(self, op, path):
        rule = self.matching_rule(op, path)
        if rule is None:
            return
        with open(self.hold_rules + ".held", "a", encoding="utf-8", errors="surrogateescape") as held:
            held.write(f"{op} {path}\n")
        while self.matching_rule(op, path) == rule:
            # A caller that is killed (a program ending) interrupts its call,
            # as a network share lets it: answered EINTR, the process can go.
            if fuse_interrupted is not None and fuse_interrupted():
                raise FuseOSError(errno.EINTR)
            time.sleep(0.02)

    def init(self, path):
        self.mounted = True

    def getattr(self, path, fh=None):
        st = os.fstat(fh) if fh is not None else os.lstat(path)
        attrs = {k: getattr(st, k) for k in ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_ino")}
        attrs.update(st_atime=st.st_atime_ns, st_mtime=st.st_mtime_ns, st_ctime=st.st_ctime_ns)
        return attrs

    def utimens(self, path, times=None):
        spec = (Timespec * 2)(*(timespec_of(t) for t in times)) if times else None
        if libc.utimensat(AT_FDCWD, path.encode(), spec, AT_SYMLINK_NOFOLLOW) != 0:
            raise FuseOSError(ctypes.get_errno())

    def readdir(self, path, fh):
        # With the entry types the storage gave, as a network share sends
        # them, so that a lister needs no stat per name to tell files apart.
        yield from (".", "..")
        with os.scandir(path) as entries:
            for entry in entries:
                if entry.is_symlink():
                    kind = stat.S_IFLNK
                elif entry.is_dir(follow_symlinks=False):
                    kind = stat.S_IFDIR
                elif entry.is_file(follow_symlinks=False):
                    kind = stat.S_IFREG
                else:
                    kind = 0  # "unknown": the reader asks with getattr
                yield entry.name, ({"st_mode": kind} if kind else None), 0

    def statfs(self, path):
        st = os.statvfs(path)
        return {k: getattr(st, k) for k in dir(st) if k.startswith("f_")}

    def open(self, path, flags):
        return os.open(path, flags)

    def create(self, path, mode, fi=None):
        return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(fh if fh is not None else path, length)

    def release(self, path, fh):
        os.close(fh)

    def access(self, path, mode):
        if not os.access(path, mode):
            raise FuseOSError(errno.EACCES)

    def readlink(self, path):
        return os.readlink(path)

    chmod, chown, unlink, mkdir, rmdir = os.chmod, os.chown, os.unlink, os.mkdir, os.rmdir

    def rename(self, old, new):
        os.rename(old, self.source + new)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--delay-ms", type=float, default=0)
    parser.add_argument("--drop-mtime-only", action="store_true")
    parser.add_argument("--hold-rules")
    parser.add_argument("source")
    parser.add_argument("mount")
    args = parser.parse_args()
    # Never outlive the harness that started us: SIGTERM makes libfuse unmount.
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    fs = LoopFS(args.source, args.delay_ms, not args.drop_mtime_only, args.hold_rules)
    try:
        FUSE(fs, args.mount, foreground=True, fsname="loopfs", subtype="loopfs")
    except RuntimeError as error:
        if not fs.mounted:
            print(f"loopfs: cannot mount {args.mount} (FUSE error {error})", file=sys.stderr)
            sys.exit(77)
        raise


if __name__ == "__main__":
    main()

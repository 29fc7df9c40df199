#!/bin/sh
# Two builds on the bench cases: what each installs, shows and records must be the same, and the newer
# must be as fast. Every case of file_path.sh is installed by both, and the installed trees (names,
# sizes, contents, dates, permissions and DOS attributes), the screens, the run records and the exit
# statuses are compared; then each case is timed, new against old in one hyperfine run.
#   bench/same_output.sh NEW_BUILD OLD_BUILD   (each holding pakvero, bindler and redlib)
# Needs what file_path.sh needs; the image case also dosfstools and mtools, the FUSE case bindfs.
# RUNS and ROUNDS as in file_path.sh (default 10 and 3); TIMES=0 leaves the timings out. The work
# directory is made under TMPDIR (default /tmp), as in file_path.sh.
set -e
[ $# -eq 2 ] || { echo "usage: $0 NEW_BUILD OLD_BUILD" >&2; exit 2; }
HERE=$(realpath "$(dirname "$0")")
RUNS=${RUNS:-10}
ROUNDS=${ROUNDS:-3}
CORPUS=${PAKVERO_BENCH_CORPUS:-$1/bench-corpus}
for tool in hyperfine jlha bsdtar tar taskset python3; do
    command -v $tool > /dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
[ -f "$CORPUS/corpus.tar" ] || "$HERE/make_corpus.sh" "$CORPUS"
CORPUS=$(realpath "$CORPUS")
BIN=$(realpath "$1")
OLD=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pakvero-same-XXXXXX")
[ -n "$KEEP" ] || trap 'rm -rf "$WORK"' EXIT

. "$HERE/cases.sh"
cases="flat spread wild named few tree stored wide"
# The old build's installers, from the same scripts and libraries, in b-CASE.
old_join() { # CASE SCRIPT LIBRARY
    mkdir -p "b-$1"
    "$OLD/bindler" "$OLD/pakvero" "$2.scr" "$3.RED" "b-$1/SETUP.EXE" > /dev/null 2>&1
    chmod +x "b-$1/SETUP.EXE"
}
old_join flat flat small
old_join spread spread small
old_join wild wild some
old_join named named some
old_join few few few
old_join tree tree tree
old_join stored tree stored
old_join wide wide wide

# A tree, one line an entry: its path, kind, size, permissions, and for a file its modification time,
# SHA-256 and DOS attributes (the extended attribute, when there is one). Directories' own times are
# left out: they are the times the run made them.
listing() {
    python3 - "$1" << 'PY'
import hashlib, os, stat, sys
root = sys.argv[1]
for top, dirs, files in os.walk(root):
    dirs.sort()
    for name in sorted(dirs + files):
        path = os.path.join(top, name)
        st = os.lstat(path)
        line = '%s %o' % (os.path.relpath(path, root), st.st_mode)
        if stat.S_ISREG(st.st_mode):
            try:
                attr = os.getxattr(path, 'user.DOSATTRIB', follow_symlinks=False).hex()
            except OSError:
                attr = '-'
            line += ' %d %d %s %s' % (st.st_size, st.st_mtime_ns, attr,
                                     hashlib.sha256(open(path, 'rb').read()).hexdigest())
        print(line)
PY
}

# install BUILD_LETTER CASE TARGET_DRIVE: one installation; its tree, screens, record and exit status in
# WORK/seen-BUILD_LETTER.
install() {
    rm -rf "$WORK/c/APP" "$WORK/seen-$1"
    mkdir -p "$WORK/seen-$1"
    status=0
    (cd "$WORK/$1-$2" && PAKVERO_DRIVES="A=$WORK/$1-$2:removable,C=$3" PAKVERO_SCREEN="$WORK/seen-$1/screens" \
        PAKVERO_LOG="$WORK/seen-$1/record" ./SETUP.EXE > "$WORK/seen-$1/stdout" 2> "$WORK/seen-$1/stderr") ||
        status=$?
    echo "$status" > "$WORK/seen-$1/status"
    # The record's host paths name the same target for both.
    [ ! -f "$WORK/seen-$1/record" ] || sed -i "s|$WORK/$1-$2|A-DIR|g" "$WORK/seen-$1/record"
    if [ -f "$WORK/c.img" ]; then
        MTOOLS_SKIP_CHECK=1 mdir -/ -a -i "$WORK/c.img" ::APP > "$WORK/seen-$1/tree" 2>&1 || true
        MTOOLS_SKIP_CHECK=1 mattrib -/ -i "$WORK/c.img" ::APP >> "$WORK/seen-$1/tree" 2>&1 || true
        mkdir -p "$WORK/seen-$1/files"
        MTOOLS_SKIP_CHECK=1 mcopy -s -m -i "$WORK/c.img" ::APP "$WORK/seen-$1/files" 2> /dev/null || true
        listing "$WORK/seen-$1/files" >> "$WORK/seen-$1/tree"
        rm -rf "$WORK/seen-$1/files"
    else
        listing "$WORK/c" > "$WORK/seen-$1/tree"
    fi
}
differ=0
# same TITLE CASE TARGET_DRIVE [PREPARE]: installs CASE with both builds and compares what they left.
same() {
    for b in a b; do
        [ -z "$4" ] || sh -c "$4"
        install $b "$2" "$3"
    done
    same=yes
    for what in status stdout stderr screens record tree; do
        if ! cmp -s "$WORK/seen-a/$what" "$WORK/seen-b/$what" 2> /dev/null &&
            [ -f "$WORK/seen-a/$what" -o -f "$WORK/seen-b/$what" ]; then
            echo "DIFFERS $1: $what (old <, new >)"
            diff "$WORK/seen-b/$what" "$WORK/seen-a/$what" 2>&1 | head -20
            same="" differ=1
        fi
    done
    [ -z "$same" ] ||
        echo "SAME    $1 (exit status $(cat "$WORK/seen-a/status"), $(wc -l < "$WORK/seen-a/tree") entries)"
}

echo "== What the installations leave (new: $BIN, old: $OLD)"
for case in $cases; do same "$case" "$case" "$WORK/c"; done
mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
if [ -x "$mkfs" ] && command -v mcopy > /dev/null; then
    "$mkfs" -F 16 -C fresh.img 131072 > /dev/null
    mkdir -p a-image b-image
    "$BIN/bindler" "$BIN/pakvero" tree.scr stored.RED a-image/SETUP.EXE > /dev/null 2>&1
    "$OLD/bindler" "$OLD/pakvero" tree.scr stored.RED b-image/SETUP.EXE > /dev/null 2>&1
    same "stored tree into a FAT16 image" image "$WORK/c.img:image" "cp $WORK/fresh.img $WORK/c.img"
    rm -f c.img
else
    echo "bench: mkfs.fat or mcopy is not installed: the image case is left out" >&2
fi
if command -v bindfs > /dev/null && mkdir -p fuse && bindfs --no-allow-other c fuse 2> /dev/null; then
    trap 'fusermount3 -u "$WORK/fuse" 2> /dev/null || fusermount -u "$WORK/fuse"; [ -n "$KEEP" ] || rm -rf "$WORK"' EXIT
    same "1,500 files on a bindfs mount" flat "$WORK/fuse"
else
    echo "bench: bindfs is not installed or cannot mount here: the FUSE case is left out" >&2
fi

[ "${TIMES:-1}" != 0 ] || exit $differ
echo "== New against old (hyperfine, $ROUNDS rounds of $RUNS runs per command, medians)"
old() { echo "cd $WORK/b-$1 && PAKVERO_DRIVES=A=$WORK/b-$1:removable,C=$WORK/c ./SETUP.EXE"; }
for case in $cases; do
    compare "$case: new / old" "<= 1.1" "new: $case" "$(ours "$case")" "old: $case" "$(old "$case")"
done
exit $differ

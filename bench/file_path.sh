#!/bin/sh
# The file path against its peers: whole installations timed beside the peer that unpacks the same files,
# each pair in one hyperfine run (alternating, medians), and each result printed as a ratio.
#   bench/file_path.sh [BUILD_DIR]   (BUILD_DIR configured with -DPAKVERO_BENCH=ON; default build-bench)
# Cases: 1,500 small files into one directory against the same over 15; 1,000 of them taken by one
# "@F *.*" against the same named one by one; 1,500 small files stored against tar -xf; 1,500 small
# files, and the first 100 of them (a small installation, whose fixed costs show), against bsdtar -xf of
# a jlha archive; the
# corpus spread over a directory tree, compressed against bsdtar -xf of a jlha archive and stored against
# tar -xf; the corpus's 396 largest files over 237 directories against bsdtar -xf; the stored tree into
# a FAT16 disk image against mcopy -s (with dosfstools and mtools); the 1,500 small files on a bindfs
# (FUSE) mount of the target against the same on the target (with bindfs and fuse3); the installer's
# peak memory on each case (the largest resident set, by GNU time); system calls per
# installed file (strace -c); redlib create's peak memory (the largest resident set, by GNU time), output
# size and speed against jlha. Each pair is timed twice, with all cores and on one (taskset -c 0), and
# both its wall time and its CPU time (user + system of all processes and threads) are compared, so that
# a gain from more cores is told apart from less work.
# Needs hyperfine, strace, GNU time (/usr/bin/time), jlha (jlha-utils), bsdtar (libarchive-tools),
# tar, taskset, python3. The work directory is made under TMPDIR (default /tmp; a tmpfs for the goals,
# with PAKVERO_BENCH_CORPUS on the same file system). RUNS sets the timed runs per command and round
# (default 10), ROUNDS the rounds (default 3).
set -e
BUILD=${1:-build-bench}
RUNS=${RUNS:-10}
ROUNDS=${ROUNDS:-3}
CORPUS=${PAKVERO_BENCH_CORPUS:-$BUILD/bench-corpus}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pakvero-filepath-XXXXXX")
[ -n "$KEEP" ] || trap 'rm -rf "$WORK"' EXIT
for tool in hyperfine strace jlha bsdtar tar taskset python3; do
    command -v $tool > /dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench: GNU time (/usr/bin/time) is not installed" >&2; exit 1; }
[ -f "$CORPUS/corpus.tar" ] || "$(dirname "$0")/make_corpus.sh" "$CORPUS"
CORPUS=$(realpath "$CORPUS")
BIN=$(realpath "$BUILD")

. "$(dirname "$0")/cases.sh"

echo "== Installations (hyperfine, $ROUNDS rounds of $RUNS runs per command, medians)"
compare "1,500 files into one directory / over 15" "<= 1.5" \
    "ours: one directory" "$(ours flat)" "ours: 15 directories" "$(ours spread)"
compare "1,000 members by @F *.* / by name" "<= 1.1" \
    "ours: one wildcard entry" "$(ours wild)" "ours: 1,000 named entries" "$(ours named)"
compare "1,500 small stored files / tar -xf" "<= 1.1" \
    "ours: small stored files" "$(ours smallst)" "tar -xf small.tar" "$(peer "tar -xf $WORK/small.tar")"
compare "1,500 small files / bsdtar -xf of jlha archive" "wall <= 0.6, CPU <= 0.7" \
    "ours: small files" "$(ours flat)" "bsdtar -xf small.lzh" "$(peer "bsdtar -xf $WORK/small.lzh")"
compare "100 small files / bsdtar -xf of jlha archive" "<= 1.3" \
    "ours: 100 small files" "$(ours few)" "bsdtar -xf few.lzh" "$(peer "bsdtar -xf $WORK/few.lzh")"
compare "corpus tree compressed / bsdtar -xf of jlha archive" "<= 0.6" \
    "ours: corpus tree" "$(ours tree)" "bsdtar -xf tree.lzh" "$(peer "bsdtar -xf $WORK/tree.lzh")"
compare "largest 396 in 237 directories / bsdtar -xf of jlha" "<= 0.6" \
    "ours: wide tree" "$(ours wide)" "bsdtar -xf wide.lzh" "$(peer "bsdtar -xf $WORK/wide.lzh")"
compare "corpus tree stored / tar -xf" "<= 1.1" \
    "ours: stored tree" "$(ours stored)" "tar -xf tree.tar" "$(peer "tar -xf $WORK/tree.tar")"

# Into a disk image: the stored tree onto a drive on a fresh FAT16 image, against mtools' mcopy of the
# same files into the same image.
mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
if [ -x "$mkfs" ] && command -v mcopy > /dev/null; then
    "$mkfs" -F 16 -C fresh.img 131072 > /dev/null
    mkdir -p a-image
    "$BIN/bindler" "$BIN/pakvero" tree.scr stored.RED a-image/SETUP.EXE > /dev/null 2>&1
    prepare="cp $WORK/fresh.img $WORK/c.img"
    compare "corpus tree stored into a FAT16 image / mcopy -s" "<= 1" \
        "ours: into an image" "cd $WORK/a-image && PAKVERO_DRIVES=A=$WORK/a-image:removable,C=$WORK/c.img:image ./SETUP.EXE" \
        "mcopy -s tree ::APP" "MTOOLS_SKIP_CHECK=1 mcopy -s -i $WORK/c.img $WORK/tree ::APP"
    prepare=""
else
    echo "bench: mkfs.fat or mcopy is not installed: the image case is left out" >&2
fi

# On a user-space file system: the 1,500 small files into one directory on a bindfs (FUSE) mount of the
# target, whose changes the kernel does not report, against the same on the target itself; beside it the
# peer's own ratio, as every file made through the user-space file system costs it a few round trips.
if command -v bindfs > /dev/null && mkdir -p fuse && bindfs --no-allow-other c fuse 2> /dev/null; then
    trap 'fusermount3 -u "$WORK/fuse" 2> /dev/null || fusermount -u "$WORK/fuse"; [ -n "$KEEP" ] || rm -rf "$WORK"' EXIT
    compare "1,500 files into one directory on FUSE / on its host" "<= 1.5" \
        "ours: on bindfs" "cd $WORK/a-flat && PAKVERO_DRIVES=A=$WORK/a-flat:removable,C=$WORK/fuse ./SETUP.EXE" \
        "ours: on the host" "$(ours flat)"
    # What the file system itself costs: the peer unpacking the same files there and on the host.
    compare "bsdtar -xf of the 1,500 on FUSE / on its host" "(the file system's own)" \
        "bsdtar: on bindfs" "mkdir -p $WORK/fuse/APP && cd $WORK/fuse/APP && bsdtar -xf $WORK/small.lzh" \
        "bsdtar: on the host" "mkdir -p $WORK/c/APP && cd $WORK/c/APP && bsdtar -xf $WORK/small.lzh"
else
    echo "bench: bindfs is not installed or cannot mount here: the FUSE case is left out" >&2
fi

echo "== Peak memory of the installer (the largest resident set, by GNU time; goal < 8192 KB)"
for case in flat spread wild named few smallst tree stored wide; do
    sh -c "$clean"
    kb=$(cd "$WORK/a-$case" && PAKVERO_DRIVES=A=$WORK/a-$case:removable,C=$WORK/c \
        /usr/bin/time -f %M ./SETUP.EXE 2>&1 > /dev/null | tail -1)
    printf "PEAK %-52s %s KB\n" "$case" "$kb"
done
sh -c "$clean"
if [ -f fresh.img ]; then
    cp fresh.img c.img
    kb=$(cd "$WORK/a-image" && PAKVERO_DRIVES=A=$WORK/a-image:removable,C=$WORK/c.img:image \
        /usr/bin/time -f %M ./SETUP.EXE 2>&1 > /dev/null | tail -1)
    printf "PEAK %-52s %s KB\n" "image" "$kb"
fi

echo "== System calls per installed file (strace -f -c)"
files=$(wc -l < tree.list)
calls() { # COMMAND: the system calls of one run, all processes
    sh -c "$clean"
    strace -f -c -o "$WORK/strace.txt" sh -c "$1" > /dev/null 2>&1 || true
    awk '$NF == "total" { print $(NF - 2) }' "$WORK/strace.txt"
}
ours_calls=$(calls "$(ours tree)")
bsdtar_calls=$(calls "$(peer "bsdtar -xf $WORK/tree.lzh")")
awk -v o="$ours_calls" -v b="$bsdtar_calls" -v n="$files" 'BEGIN {
    printf "RATIO %-52s %.1f per file (%d calls for %d files; goal <= 40)\n", "ours, corpus tree", o / n, o, n
    printf "      %-52s %.1f per file (%d calls)\n", "bsdtar -xf tree.lzh", b / n, b }'

echo "== redlib create: one large file"
big="$CORPUS/corpus.tar"
peak() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1; }
rm -f big.RED big.lzh
ours_kb=$(peak "$BIN/redlib" create "$WORK/big.RED" "$big")
jlha_kb=$(cd "$CORPUS" && peak jlha c2o5q "$WORK/big.lzh" corpus.tar)
echo "peak memory (largest resident set): ours $ours_kb KB, jlha $jlha_kb KB (goal: ours below 16384 KB)"
awk -v o="$(stat -c %s big.RED)" -v j="$(stat -c %s big.lzh)" 'BEGIN {
    printf "RATIO %-52s %.3f (%d / %d bytes; goal < 1)\n", "library file size / jlha archive size", o / j, o, j }'
hyperfine -N -w 1 -r 5 --prepare "rm -f $WORK/big.RED $WORK/big.lzh" --output=null --export-json "$WORK/h.json" \
    -n "ours: redlib create" "$BIN/redlib create $WORK/big.RED $big" \
    -n "jlha c2o5q" "sh -c 'cd $CORPUS && jlha c2o5q $WORK/big.lzh corpus.tar'" | grep -E '^Benchmark|Time'
set -- $(medians "$WORK/h.json") # wall and CPU of each
awk -v a="$1" -v b="$3" 'BEGIN { printf "RATIO %-52s %.2f (medians %.3f s / %.3f s; goal >= 2)\n",
    "jlha time / redlib create time", b / a, a, b }'

#!/bin/sh
# The file path against its peers: whole installations timed beside the peer that unpacks the same files,
# each pair in one hyperfine run (alternating, medians), and each result printed as a ratio.
#   bench/file_path.sh [BUILD_DIR]   (BUILD_DIR configured with -DPAKVERO_BENCH=ON; default build-bench)
# Cases: 1,500 small files into one directory against the same over 15; 1,000 of them taken by one
# "@F *.*" against the same named one by one; 1,500 small files against bsdtar -xf of a jlha archive; the
# corpus spread over a directory tree, compressed against bsdtar -xf of a jlha archive and stored against
# tar -xf; the corpus's 396 largest files over 237 directories against bsdtar -xf; the stored tree into
# a FAT16 disk image against mcopy -s (with dosfstools and mtools); the 1,500 small files on a bindfs
# (FUSE) mount of the target against the same on the target (with bindfs and fuse3); system calls per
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

# The cases' sources, libraries, scripts and peer archives. The small files are slices of the corpus
# (1.5 to 10 KB each); the tree puts the corpus's files six to a directory, six directories to a group.
python3 - "$CORPUS" "$WORK" << 'EOF'
import os, sys
corpus, work = sys.argv[1], sys.argv[2]
project = '@DefineProject @Name = "Bench" @Version = "1.0" @OutDrive = C @Subdir = "APP" @EndProject\r\n'
def script(path, entries):
    with open(path, 'w', newline='') as f:
        f.write(project + '@DefineDisk @BeginLib LIB\r\n')
        for name, size, out in entries:
            f.write('@F %s @S %d%s\r\n' % (name, size, ' @Out\\APP\\' + out if out else ''))
        f.write('@EndLib @EndDisk\r\n')

blob = open(os.path.join(corpus, 'corpus.tar'), 'rb').read()
os.makedirs(os.path.join(work, 'small'))
flat, spread = [], []
for i in range(1500):
    size = 1536 + (i * 7919) % 8705
    at = (i * 104729 * 31) % (len(blob) - size)
    name = 'S%05d' % i
    open(os.path.join(work, 'small', name), 'wb').write(blob[at:at + size])
    flat.append((name, size, None))
    spread.append((name, size, 'D%02d\\%s' % (i % 15, name)))
script(os.path.join(work, 'flat.scr'), flat)
script(os.path.join(work, 'spread.scr'), spread)
# 1,000 members of the same library, by one wildcard entry and by name; the library holds all 1,500.
os.makedirs(os.path.join(work, 'some'))
for name, _, _ in flat[:1000]:
    os.link(os.path.join(work, 'small', name), os.path.join(work, 'some', name))
with open(os.path.join(work, 'wild.scr'), 'w', newline='') as f:
    f.write(project + '@DefineDisk @BeginLib LIB\r\n@F *.* @S %d\r\n@EndLib @EndDisk\r\n'
            % sum(s for _, s, _ in flat[:1000]))
script(os.path.join(work, 'named.scr'), flat[:1000])

tree, files = [], []
for kind in ('text', 'binary', 'compressed'):
    files += [(kind, n) for n in sorted(os.listdir(os.path.join(corpus, kind)))]
for i, (kind, name) in enumerate(files):
    rel = '%s/G%02d/S%03d' % (kind.upper()[:8], i // 36, i // 6)
    os.makedirs(os.path.join(work, 'tree', rel), exist_ok=True)
    os.link(os.path.join(corpus, kind, name), os.path.join(work, 'tree', rel, name))
    size = os.path.getsize(os.path.join(corpus, kind, name))
    tree.append((name, size, rel.replace('/', '\\') + '\\' + name))
script(os.path.join(work, 'tree.scr'), tree)
with open(os.path.join(work, 'tree.list'), 'w') as f:
    f.write('\n'.join(os.path.join(work, 'tree', out.replace('\\', '/')) for _, _, out in tree) + '\n')

# The corpus's 396 largest files over 237 directories, one to three a directory.
big = sorted(files, key=lambda kf: -os.path.getsize(os.path.join(corpus, kf[0], kf[1])))[:396]
wide = []
for i, (kind, name) in enumerate(sorted(big)):
    d = i * 237 // 396
    rel = '%s/G%02d/S%03d' % (kind.upper()[:8], d // 10, d)
    os.makedirs(os.path.join(work, 'wide', rel), exist_ok=True)
    os.link(os.path.join(corpus, kind, name), os.path.join(work, 'wide', rel, name))
    wide.append((name, os.path.getsize(os.path.join(corpus, kind, name)), rel.replace('/', '\\') + '\\' + name))
script(os.path.join(work, 'wide.scr'), wide)
with open(os.path.join(work, 'wide.list'), 'w') as f:
    f.write('\n'.join(os.path.join(work, 'wide', out.replace('\\', '/')) for _, _, out in wide) + '\n')
for label, entries in (('tree', tree), ('wide tree', wide)):
    print('%s: %d files in %d directories, %d bytes' % (label, len(entries),
          len({o.rsplit('\\', 1)[0] for _, _, o in entries}), sum(s for _, s, _ in entries)))
print('small: %d files of 1.5-10 KB, %d bytes' % (len(flat), sum(s for _, s, _ in flat)))
EOF

cd "$WORK"
"$BIN/redlib" create small.RED small/* 2> /dev/null
"$BIN/redlib" create some.RED some/* 2> /dev/null
"$BIN/redlib" create tree.RED $(cat tree.list) 2> /dev/null
"$BIN/redlib" create -s stored.RED $(cat tree.list) 2> /dev/null
"$BIN/redlib" create wide.RED $(cat wide.list) 2> /dev/null
(cd small && jlha c2o5q ../small.lzh * > /dev/null)
(cd tree && jlha c2o5q ../tree.lzh * > /dev/null)
(cd tree && tar cf ../tree.tar *)
(cd wide && jlha c2o5q ../wide.lzh * > /dev/null)
# CASE SCRIPT LIBRARY: the installer of a case, on its own drive A:.
join() {
    mkdir -p "a-$1"
    "$BIN/bindler" "$BIN/pakvero" "$2.scr" "$3.RED" "a-$1/SETUP.EXE" > /dev/null 2>&1
    chmod +x "a-$1/SETUP.EXE"
}
join flat flat small
join spread spread small
join wild wild some
join named named some
join tree tree tree
join stored tree stored
join wide wide wide
mkdir -p c out
unset PAKVERO_MACHINE PAKVERO_SCREEN
export PAKVERO_KEYS=""
# An installation of CASE from A: onto C:, the target emptied before each run.
ours() { echo "cd $WORK/a-$1 && PAKVERO_DRIVES=A=$WORK/a-$1:removable,C=$WORK/c ./SETUP.EXE"; }
peer() { echo "cd $WORK/out && $1"; }
clean="rm -rf $WORK/c/APP $WORK/out/*"

# hyperfine's last run, one line per command: the median wall time and the mean CPU time (user + system,
# which hyperfine takes from the children it waited for: every process and thread of the command).
medians() { python3 -c 'import json,sys; [print("%.4f %.4f" % (r["median"], r["user"] + r["system"])) for r in json.load(open(sys.argv[1]))["results"]]' "$1"; }
# ratios LIST: the median of "ratio:ours:peer" items, as "ratio (ours s / peer s)" and its rounds.
ratios() {
    echo "$1" | tr ' ' '\n' | grep . | sort -t: -k1,1g | awk -F: '
        { r[NR] = $1; a[NR] = $2; b[NR] = $3; all = all sprintf(" %.2f", $1) }
        END { m = int((NR + 1) / 2); printf "%.2f (%.3f s / %.3f s; rounds:%s)", r[m], a[m], b[m], all }'
}
# compare TITLE GOAL NAME1 CMD1 NAME2 CMD2: times both in ROUNDS rounds of one hyperfine run each (the
# two commands take turns round by round), with all cores and then on one, and prints for each the
# median of the rounds' ratios, of wall times (medians) and of CPU times (means).
compare() {
    for cores in all one; do
        pin="" wall="" cpu=""
        [ $cores = one ] && pin="taskset -c 0 "
        for round in $(seq "$ROUNDS"); do
            hyperfine -N -w 2 -r "$RUNS" --prepare "${prepare:-$clean}" --output=null --export-json "$WORK/h.json" \
                -n "$3" "${pin}sh -c '$4'" -n "$5" "${pin}sh -c '$6'" > /dev/null
            pair=$(medians "$WORK/h.json" | tr '\n' ' ')
            wall="$wall $(echo "$pair" | awk '{ printf "%.4f:%.4f:%.4f", $1 / $3, $1, $3 }')"
            cpu="$cpu $(echo "$pair" | awk '{ printf "%.4f:%.4f:%.4f", $2 / $4, $2, $4 }')"
        done
        printf "RATIO %-52s %-8s wall %s; CPU %s; goal %s\n" "$1" "$cores" "$(ratios "$wall")" \
            "$(ratios "$cpu")" "$2"
    done
}

echo "== Installations (hyperfine, $ROUNDS rounds of $RUNS runs per command, medians)"
compare "1,500 files into one directory / over 15" "<= 1.5" \
    "ours: one directory" "$(ours flat)" "ours: 15 directories" "$(ours spread)"
compare "1,000 members by @F *.* / by name" "<= 1.1" \
    "ours: one wildcard entry" "$(ours wild)" "ours: 1,000 named entries" "$(ours named)"
compare "1,500 small files / bsdtar -xf of jlha archive" "<= 0.6" \
    "ours: small files" "$(ours flat)" "bsdtar -xf small.lzh" "$(peer "bsdtar -xf $WORK/small.lzh")"
compare "corpus tree compressed / bsdtar -xf of jlha archive" "<= 0.6" \
    "ours: corpus tree" "$(ours tree)" "bsdtar -xf tree.lzh" "$(peer "bsdtar -xf $WORK/tree.lzh")"
compare "largest 396 in 237 directories / bsdtar -xf of jlha" "<= 0.6" \
    "ours: wide tree" "$(ours wide)" "bsdtar -xf wide.lzh" "$(peer "bsdtar -xf $WORK/wide.lzh")"
compare "corpus tree stored / tar -xf" "<= 1.3" \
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
# target, whose changes the kernel does not report, against the same on the target itself.
if command -v bindfs > /dev/null && mkdir -p fuse && bindfs --no-allow-other c fuse 2> /dev/null; then
    [ -n "$KEEP" ] || trap 'fusermount3 -u "$WORK/fuse" 2> /dev/null || fusermount -u "$WORK/fuse"; rm -rf "$WORK"' EXIT
    compare "1,500 files into one directory on FUSE / on its host" "<= 1.5" \
        "ours: on bindfs" "cd $WORK/a-flat && PAKVERO_DRIVES=A=$WORK/a-flat:removable,C=$WORK/fuse ./SETUP.EXE" \
        "ours: on the host" "$(ours flat)"
else
    echo "bench: bindfs is not installed or cannot mount here: the FUSE case is left out" >&2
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

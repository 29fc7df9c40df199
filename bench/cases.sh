# The bench cases, sourced by the whole-program benchmarks with CORPUS (the corpus), WORK (an empty
# directory, the current one afterwards) and BIN (the build: redlib, bindler, pakvero) set. Each case
# CASE is an installer a-CASE/SETUP.EXE made from CASE's script and a library, beside the peers' archives.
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
# A small installation: the first 100 of them.
script(os.path.join(work, 'few.scr'), flat[:100])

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
"$BIN/redlib" create -s smallst.RED small/* 2> /dev/null
"$BIN/redlib" create some.RED some/* 2> /dev/null
"$BIN/redlib" create few.RED small/S000[0-9][0-9] 2> /dev/null
"$BIN/redlib" create tree.RED $(cat tree.list) 2> /dev/null
"$BIN/redlib" create -s stored.RED $(cat tree.list) 2> /dev/null
"$BIN/redlib" create wide.RED $(cat wide.list) 2> /dev/null
(cd small && jlha c2o5q ../small.lzh * > /dev/null)
(cd small && jlha c2o5q ../few.lzh S000[0-9][0-9] > /dev/null)
(cd tree && jlha c2o5q ../tree.lzh * > /dev/null)
(cd tree && tar cf ../tree.tar *)
(cd small && tar cf ../small.tar *)
(cd wide && jlha c2o5q ../wide.lzh * > /dev/null)
# CASE SCRIPT LIBRARY: the installer of a case, on its own drive A:.
join() {
    mkdir -p "a-$1"
    "$BIN/bindler" "$BIN/pakvero" "$2.scr" "$3.RED" "a-$1/SETUP.EXE" > /dev/null 2>&1
    chmod +x "a-$1/SETUP.EXE"
}
join flat flat small
join smallst flat smallst
join spread spread small
join wild wild some
join named named some
join few few few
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

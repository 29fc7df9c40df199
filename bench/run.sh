#!/bin/sh
# make bench: the codec against its peers, each comparison in one run on the same data.
#   bench/run.sh [BUILD_DIR]      (BUILD_DIR configured with -DPAKVERO_BENCH=ON; default build-bench)
# Needs hyperfine, valgrind, jlha (jlha-utils), lhasa, bsdtar (libarchive-tools) and Google Benchmark.
# The corpus (bench/make_corpus.sh) is made once in PAKVERO_BENCH_CORPUS (default BUILD_DIR/bench-corpus).
set -e
BUILD=${1:-build-bench}
CORPUS=${PAKVERO_BENCH_CORPUS:-$BUILD/bench-corpus}
WORK=$(mktemp -d /tmp/pakvero-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
REDLIB=$(realpath "$BUILD/redlib")
LZH2RED=$(realpath "$BUILD/bench/lzh2red")

for tool in hyperfine valgrind jlha lhasa bsdtar; do
    command -v $tool > /dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
[ -f "$CORPUS/corpus.tar" ] || "$(dirname "$0")/make_corpus.sh" "$CORPUS"
CORPUS=$(realpath "$CORPUS")
TAR="$CORPUS/corpus.tar"
BYTES=$(stat -c %s "$TAR")

# Instructions of one command, per byte of the corpus, by callgrind.
per_byte() {
    valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$@" > /dev/null 2> "$WORK/cg.err" || true
    refs=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$WORK/cg.err" | tail -1)
    awk -v r="$refs" -v b="$BYTES" 'BEGIN { printf "%.1f instructions per output byte (%d in all)\n", r / b, r }'
}

echo "== Decoding one -lh5- stream of $BYTES bytes (made by jlha c2o5q; ours through a library with block CRCs)"
(cd "$CORPUS" && rm -f "$WORK/X.lzh" && jlha c2o5q "$WORK/X.lzh" corpus.tar > /dev/null)
"$LZH2RED" "$WORK/X.lzh" "$WORK/X.RED"
hyperfine -N -w 3 -r 20 --output=null \
    -n "ours: redlib test X.RED" "$REDLIB test $WORK/X.RED" \
    -n "bsdtar -xOf X.lzh" "bsdtar -xOf $WORK/X.lzh" \
    -n "lhasa pq X.lzh" "lhasa pq $WORK/X.lzh"
printf 'ours:   '; per_byte "$REDLIB" test "$WORK/X.RED"
printf 'bsdtar: '; per_byte bsdtar -xOf "$WORK/X.lzh"

echo "== Compressing the corpus"
FILES=$(cd "$CORPUS" && echo text/* binary/* compressed/*)
hyperfine -w 1 -r 5 --output=null \
    --prepare "rm -f $WORK/T.RED $WORK/T.lzh" \
    -n "ours: redlib create T.RED corpus.tar" "$REDLIB create $WORK/T.RED $TAR" \
    -n "jlha c2o5q T.lzh corpus.tar" "cd $CORPUS && jlha c2o5q $WORK/T.lzh corpus.tar"
hyperfine -w 1 -r 3 --output=null \
    --prepare "rm -f $WORK/F.RED $WORK/F.lzh" \
    -n "ours: redlib create F.RED (each file)" "cd $CORPUS && $REDLIB create $WORK/F.RED $FILES" \
    -n "jlha c2o5q F.lzh (each file)" "cd $CORPUS && jlha c2o5q $WORK/F.lzh $FILES"
# The outputs once more, for their sizes (each timing run starts from nothing).
rm -f "$WORK/T.RED" "$WORK/T.lzh" "$WORK/F.RED" "$WORK/F.lzh"
"$REDLIB" create "$WORK/T.RED" "$TAR" 2> /dev/null
(cd "$CORPUS" && jlha c2o5q "$WORK/T.lzh" corpus.tar > /dev/null)
(cd "$CORPUS" && "$REDLIB" create "$WORK/F.RED" $FILES 2> /dev/null && jlha c2o5q "$WORK/F.lzh" $FILES > /dev/null)
lha_packed() { lhasa v "$1" | awk '/Total/ { print $4 }'; }
red_stored() { "$REDLIB" list "$1" | awk '/members,/ { print $5 }'; }
echo "sizes, one stream: ours $(red_stored "$WORK/T.RED") stored (with the block CRCs), jlha $(lha_packed "$WORK/T.lzh") packed"
echo "sizes, each file:  ours $(red_stored "$WORK/F.RED") stored (with the block CRCs), jlha $(lha_packed "$WORK/F.lzh") packed"

echo "== Inner loops (Google Benchmark, the first 8 MB of the corpus)"
PAKVERO_BENCH_FILE="$TAR" "$BUILD/bench/bench_codec"

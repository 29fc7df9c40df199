#!/bin/sh
# Builds the benchmark corpus in DIR (default bench-corpus): some 40 MB of this machine's own files in
# three kinds, taken in sorted order so that the same machine gives the same corpus:
#   text/        C headers and licence texts, about 16 MB
#   binary/      executables and shared libraries, about 16 MB
#   compressed/  files that are already compressed (.gz, .xz, .png, .jar), about 8 MB
# and corpus.tar, all of them in one file (the single -lh5- stream of the benchmarks).
set -e
DIR=${1:-bench-corpus}
mkdir -p "$DIR/text" "$DIR/binary" "$DIR/compressed"

# take KIND PREFIX BUDGET: copies the files named on standard input, as PREFIX and a number (DOS names),
# until BUDGET bytes are taken.
take() {
    kind=$1 prefix=$2 budget=$3 total=0 n=0
    while IFS= read -r f; do
        [ -f "$f" ] && [ -r "$f" ] || continue
        size=$(stat -c %s "$f")
        [ "$size" -gt 0 ] && [ "$size" -lt 4000000 ] || continue
        n=$((n + 1))
        cp "$f" "$DIR/$kind/$prefix$(printf %05d $n)"
        total=$((total + size))
        [ "$total" -lt "$budget" ] || break
    done
    echo "$kind: $n files, $total bytes"
}

find /usr/include /usr/share/common-licenses -type f \( -name '*.h' -o -path '*common-licenses*' \) 2>/dev/null |
    LC_ALL=C sort | take text T 16000000
find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f 2>/dev/null | LC_ALL=C sort | take binary B 16000000
find /usr/share -type f \( -name '*.gz' -o -name '*.xz' -o -name '*.png' -o -name '*.jar' \) 2>/dev/null |
    LC_ALL=C sort | take compressed C 8000000
(cd "$DIR" && tar cf corpus.tar text binary compressed)
ls -l "$DIR/corpus.tar"

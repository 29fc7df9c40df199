#!/bin/sh
# The demo: builds a library of demo/product with redlib, joins it with demo/SETUP.SCR to the installer
# with bindler, and runs the self-extracting SETUP.EXE from a floppy drive A: onto a fixed drive C:, both
# scratch directories under the build folder. In a terminal you answer the questions yourself;
# elsewhere a key script answers them and the screens are shown afterwards.
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
demo="$build/demo"

rm -rf "$demo"
mkdir -p "$demo/a" "$demo/c"
# The start-up file of the PC being installed on, which the installer offers to change.
printf '@ECHO OFF\r\nPATH C:\\DOS\r\nPROMPT $P$G\r\n' > "$demo/c/AUTOEXEC.BAT"
"$build/redlib" create "$demo/STARS.RED" "$here/product/README.TXT" "$here/product/STARS.BAT" \
    "$here/product/MANUAL.TXT"
"$build/bindler" "$build/pakvero-setup" "$here/SETUP.SCR" "$demo/STARS.RED" "$demo/a/SETUP.EXE"
chmod +x "$demo/a/SETUP.EXE"

export PAKVERO_DRIVES="A=$demo/a:removable,C=$demo/c"
unset PAKVERO_MACHINE
cd "$demo/a"
if [ -t 0 ] && [ -t 1 ] && [ -z "$PAKVERO_KEYS" ]; then
    status=0
    ./SETUP.EXE || status=$?
else
    # The welcome page, the drive list, the directory field, Y to change AUTOEXEC.BAT, its report and
    # the closing page.
    : "${PAKVERO_KEYS:=Enter Enter Enter y Enter Enter Enter}"
    export PAKVERO_KEYS PAKVERO_SCREEN="$demo/screen.log"
    status=0
    ./SETUP.EXE || status=$?
    echo "The screens of the run are in $demo/screen.log; the last question:"
    awk '/^=== key wait/{keep=1; shot=""} /^=== exit/{keep=0} keep{shot=shot $0 "\n"} END{printf "%s", shot}' \
        "$demo/screen.log" | grep -v '^ *$'
fi
echo "SETUP.EXE ended with exit status $status. Drive C: ($demo/c) now holds:"
(cd "$demo/c" && find . -type f | sort | sed 's|^\./|  C:\\|; s|/|\\|g')
for f in AUTOEXEC.BAK AUTOEXEC.BAT; do
    [ -f "$demo/c/$f" ] && { echo "C:\\$f:"; tr -d '\r' < "$demo/c/$f" | sed 's/^/    /'; }
done
exit "$status"

#!/bin/sh
# The emulator hand-off against the emulator alone: a whole installer run whose script starts one real
# DOS program through @Spawn (the program's exit code brought back), timed in one hyperfine run beside
# DOSBox running the same program on the same folder from a configuration of three lines; the result
# printed as a ratio of the medians.
#   bench/emulator.sh [BUILD_DIR]   (default build)
# Needs hyperfine, dosbox, nasm and python3. RUNS sets the timed runs per command (default 10).
set -e
BUILD=${1:-build}
RUNS=${RUNS:-10}
for tool in hyperfine dosbox nasm python3; do
    command -v $tool > /dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done
BIN=$(realpath "$BUILD")
WORK=$(mktemp -d /tmp/pakvero-emulator-bench-XXXXXX)
[ -n "$KEEP" ] || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir c
# A program that writes a file and exits with 7, as an installer's helper would.
cat > prog.asm << 'EOF'
org 100h
    mov dx, name
    xor cx, cx
    mov ah, 3Ch
    int 21h
    mov bx, ax
    mov ah, 3Eh
    int 21h
    mov ax, 4C07h
    int 21h
name db 'DONE.TXT', 0
EOF
nasm -f bin -o c/PROG.COM prog.asm
printf '@DefineProject\r\n@Name = "Bench"\r\n@Version = "1.0"\r\n@SubDir = "\\\\BENCH"\r\n@OutDrive = C\r\n@EndProject\r\n' > SETUP.DAT
printf '@DefineVars\r\n@Integer @Code = 0\r\n@EndVars\r\n@Code = @Spawn("C:\\\\PROG.COM")\r\n' >> SETUP.DAT
echo "read me" > README.TXT
{ "$BIN/redlib" create SETUP.RED README.TXT && "$BIN/bindler" "$BIN/pakvero" SETUP.DAT SETUP.RED INSTALL.EXE; } \
    > joined.log 2>&1 || { cat joined.log >&2; exit 1; }
printf '[dos]\nstart = "C:\\\\"\nenvironment = ["COMSPEC=Z:\\\\COMMAND.COM"]\n[drives.C]\npath = "c"\n' > pc.toml
printf '[emulator]\nprogram = "dosbox"\n' >> pc.toml
printf '[autoexec]\nMOUNT C "%s/c"\nC:\\PROG.COM\nEXIT\n' "$WORK" > plain.conf
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
hyperfine -N -w 2 -r "$RUNS" --export-json times.json \
    "env PAKVERO_MACHINE=pc.toml PAKVERO_KEYS= ./INSTALL.EXE" \
    "dosbox -conf plain.conf" > /dev/null
python3 - times.json << 'EOF'
import json, sys
ours, peer = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"one DOS program through @Spawn: {ours:.3f} s; DOSBox alone: {peer:.3f} s; ratio {ours / peer:.2f}")
EOF

#!/bin/sh
# The demo: until the installer can install, it shows the version banner of the built program.
set -e
build=${1:-build}
echo "The installer cannot install yet; the demo shows its version banner:"
exec "$build/pakvero" -v

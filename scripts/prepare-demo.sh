#!/usr/bin/env bash
# Prepares a data folder for the monitor from the build: default databases, translation, the
# installation settings of the demo and the folders it expects. Existing working data is kept,
# so a demo can be run again. Options after the folder go to mouldgen when it writes the images.
# MM_BUILD names another build folder than build/ to take the programs and files from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MM_BUILD:-$root/build}
data=${1:?usage: prepare-demo.sh FOLDER [MOULDGEN OPTION...]}
shift
mkdir -p "$data"
"$build/tools/makedata/mm-makedata" "$data"
if [ -f "$build/Translator/tr_en.qm" ]; then
  mkdir -p "$data/Translator"
  cp "$build/Translator/tr_en.qm" "$data/Translator/tr_en.qm"
fi
# Two replay cameras with generated mould images, their templates and regions; generated once, so that
# templates re-learned in the demo are kept.
if [ ! -d "$data/replay" ]; then
  "$build/tools/mouldgen/mouldgen" --regions "$@" "$data"
fi
# The help viewer's pages, as the build made them.
for folder in help help-en; do
  rm -rf "${data:?}/$folder"
  cp -r "$build/$folder" "$data/$folder"
done
# The machine simulator's port, and the register map on a high loopback port.
if [ ! -f "$data/panel.ini" ]; then
  cat > "$data/panel.ini" <<'INI'
[General]
ioDevice=./ttyIO
modbusAddress=127.0.0.1
modbusPort=1502
INI
fi

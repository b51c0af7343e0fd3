#!/usr/bin/env bash
# Runs the examples against a build directory: examples/run-demo.sh <build dir>
set -euo pipefail
build="${1:?usage: examples/run-demo.sh <build dir>}"

echo "== xmf_demo --help"
"$build/examples/xmf_demo" --help
echo "== xmf_demo"
"$build/examples/xmf_demo"
echo "== quillhost: a script against examples/quillhost/office.json"
"$build/standins/host/quillhost/quillhost" --out "$build/office-after.json" \
    "$(dirname "$0")/quillhost/office.json" "$(dirname "$0")/quillhost/office.script"
echo "== quillhost: examples/quillhost/display.script drawn by the display driver brisca"
"$build/standins/host/quillhost/quillhost" --display "$build/drivers/brisca/libbrisca.so" \
    --display-png "$build/display.png" \
    "$(dirname "$0")/quillhost/office.json" "$(dirname "$0")/quillhost/display.script"
echo "== quillhost: examples/quillhost/regen.script drawn and repainted by the display-list driver vexlist"
"$build/standins/host/quillhost/quillhost" --display "$build/dldriver/libvexlist.so" \
    --display-png "$build/regen.png" \
    "$(dirname "$0")/quillhost/office.json" "$(dirname "$0")/quillhost/regen.script"
echo "== quillhost: examples/quillhost/fills.script (fills, texts, a grid row, the side menu) drawn by vexlist"
"$build/standins/host/quillhost/quillhost" --display "$build/dldriver/libvexlist.so" \
    --display-png "$build/fills.png" \
    "$(dirname "$0")/quillhost/fills.json" "$(dirname "$0")/quillhost/fills.script"
echo "== quillhost: the calculator calvex, from LISP and at the CAL prompt"
"$build/standins/host/quillhost/quillhost" --programs "$build/programs/calvex" \
    "$(dirname "$0")/quillhost/office.json" "$(dirname "$0")/quillhost/calculator.script"
# kuvsql: each example of examples/kuvsql/examples.txt in turn, through a querrin started by the
# first; querrin is found along KUV, and so is examples/kuvsql/kuv.ini. The store starts empty
# in the build tree on every run, under a namespace of the demo's own. An example's exit status
# is shown, not fatal (errors.sql fails on purpose).
demo_data="$build/demo-data"
rm -rf "$demo_data"
mkdir -p "$demo_data"
while read -r name status options; do
    case "$name" in "" | "#"*) continue ;; esac
    echo "== kuvsql $options examples/kuvsql/$name.sql"
    # shellcheck disable=SC2086  # the options are words
    XDG_DATA_HOME="$demo_data" QUILL_NAMESPACE="quill-demo-$$" \
        KUV="$build/sqldriver/server:$(dirname "$0")/kuvsql" \
        "$build/standins/host/kuvsql/kuvsql" $options "$(dirname "$0")/kuvsql/$name.sql" ||
        echo "(kuvsql exit status $?, expected $status)"
done < "$(dirname "$0")/kuvsql/examples.txt"
echo "== quillhost: the rendering library loaded in-process, its commands defined and called"
# It sets up its render configuration in the build directory, with brisca behind its display.
rm -f "$build/render.cfg"
"$build/standins/host/quillhost/quillhost" --extension "$build/render/librender.so" \
    --display "$build/drivers/brisca/libbrisca.so" --config "RENDERCFG=$build/" \
    --support "$build/render:$(dirname "$0")/../standins/host/support" \
    "$(dirname "$0")/quillhost/office.json" "$(dirname "$0")/render/render_frame.script"
echo "== quillhost: the example scene rendered by the render command into the viewport of plainda"
# It runs in the build directory, where the script saves the statistics report scene-stats.txt.
rm -f "$build/render.cfg" "$build/scene-stats.txt"
examples=$(cd "$(dirname "$0")" && pwd)
(cd "$build" && ./standins/host/quillhost/quillhost --extension render/librender.so \
    --display drivers/plainda/libplainda.so --display-png scene.png --config "RENDERCFG=./" \
    --support "render:$examples/../standins/host/support" \
    "$examples/render/scene.json" "$examples/render/scene.script")
echo "== quillhost: the example scene rendered into image files of the fourteen formats"
# Each file is read back by an independent decoder, compared with the picture the device held
# (left in image-files/device), and gets a PNG beside it.
images="$(realpath "$build")/image-files"
rm -rf "$images"
mkdir -p "$images/device"
(cd "$images" &&
    QUILL_FILE_OUTPUT_DUMP=device "../standins/host/quillhost/quillhost" --extension "../render/librender.so" \
        --config "RENDERCFG=$images/" --support "../render:$examples/../standins/host/support" \
        "$examples/render/scene.json" "$examples/render/files.script" > files.transcript &&
    /usr/bin/python3 "$examples/render/files_check.py" . --png) ||
    echo "(image files: exit status $?)"

echo "== the files the demo wrote"
while read -r file; do
    case "$file" in "" | "#"*) continue ;; esac
    if [ -e "$build/$file" ]; then realpath "$build/$file"; fi
done < "$(dirname "$0")/demo-files.txt"

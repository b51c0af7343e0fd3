#!/bin/sh
# Rewrites the example scene's golden pictures scene-24.png and scene-8.png and its statistics
# report scene-stats.txt from the current build: the scene rendered through quillhost on a
# 24-bit and an 8-bit surface; and scene-default-light-24.png, the scene without its lights.
# Give the build tree as the first argument (default build/debug); look at the pictures before
# committing them.
set -e
build=$(realpath "${1:-build/debug}")
examples=$(cd "$(dirname "$0")" && pwd)
for depth in 24 8; do
    cmake -DQUILLHOST="$build/standins/host/quillhost/quillhost" \
        -DEXTENSION="$build/render/librender.so" -DDISPLAY="$build/drivers/plainda/libplainda.so" \
        -DSUPPORT="$build/render:$examples/../../standins/host/support" -DDEPTH=$depth \
        -DGOLDEN="$examples/scene-$depth.png" -DSTATS_GOLDEN="$examples/scene-stats.txt" \
        -DWORK="$build/render/scene-goldens-$depth" -DREGENERATE=1 -P "$examples/run_scene_picture.cmake"
done
cmake -DQUILLHOST="$build/standins/host/quillhost/quillhost" \
    -DEXTENSION="$build/render/librender.so" -DDISPLAY="$build/drivers/plainda/libplainda.so" \
    -DSUPPORT="$build/render:$examples/../../standins/host/support" -DDEPTH=24 \
    -DGOLDEN="$examples/scene-default-light-24.png" -DSCRIPT=scene_default_light.script \
    -DWORK="$build/render/scene-goldens-default-light" -DREGENERATE=1 \
    -P "$examples/run_scene_picture.cmake"

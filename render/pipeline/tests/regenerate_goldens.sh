#!/bin/sh
# Rewrites the golden pictures in render/pipeline/tests/data/ from the current core: the test
# program run with QUILL_REGENERATE_GOLDENS=1. Give the build tree as the first argument
# (default build/debug); look at the pictures before committing them.
set -e
build=${1:-build/debug}
QUILL_REGENERATE_GOLDENS=1 "$build/render/pipeline/tests/render_pipeline_tests" \
    --gtest_filter='ScanGolden.*'

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. With
# CI set (as .ci/run sets it), a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)"
cmake --build build
ctest --test-dir build --output-on-failure

#!/usr/bin/env bash
# Installs what the fuzz build needs on top of the project's own packages:
# clang with libFuzzer and the sanitizer runtimes, and the symbolizer for
# readable reports. Not part of the ordinary build or of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang libclang-rt-14-dev llvm time

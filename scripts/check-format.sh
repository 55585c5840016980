#!/usr/bin/env bash
# Fails when a C++ file in the repository differs from what clang-format makes
# of it with the root .clang-format. Debian 12's clang-format (version 14) is
# the reference: another version may format the same file differently.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
clang_format=${CLANG_FORMAT:-clang-format}
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$version" = 14 ] || echo "check-format: $clang_format is version $version, not 14: results may differ" >&2
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"

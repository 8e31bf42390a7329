#!/usr/bin/env bash
# A private module exports exactly its table: no C++ symbol (_Z…) and no other name.
# Usage: ModuleExports.sh MODULE SYMBOL
set -euo pipefail
module=$1 symbol=$2
exports=$(nm -D --defined-only "$module" | awk '{print $NF}')
[ "$exports" = "$symbol" ] || { echo "$module exports: $(tr '\n' ' ' <<<"$exports") (only $symbol is allowed)" >&2; exit 1; }
echo "$module exports $symbol only"

#!/usr/bin/env bash
# The compiler launcher: ccache, set up so that a clone of the tree in another folder reuses the
# entries another clone made (CCACHE_BASEDIR is the clone).
# - CMake hands clang the precompiled header and its forced include behind -Xclang, where ccache
#   does not see paths: they are made relative to the build folder here, as ccache does with the rest.
# - A precompiled header holds the absolute paths of the folder it was made in, and clang refuses
#   it once that folder is gone; so it is always compiled here, never taken from the cache. Beside it
#   goes a checksum of what it is made of with the clone's paths left out (<header>.sum), which
#   ccache hashes instead of the header (its setting pch_external_checksum): the objects that use it
#   hit in every clone.
set -uo pipefail
base="${CCACHE_BASEDIR:-}"
args=()
prev=""
pch=0
out=""
dep=""
for a in "$@"; do
  if [ "$prev" = "-Xclang" ] && [ -n "$base" ] && [[ "$a" == "$base"/* ]]; then
    a="$(realpath -s --relative-to="$PWD" "$a")"
  fi
  case "$prev" in
    -o) out="$a" ;;
    -MF) dep="$a" ;;
  esac
  [ "$prev" = "-Xclang" ] && [ "$a" = "-emit-pch" ] && pch=1
  args+=("$a")
  prev="$a"
done

if [ "$pch" = 0 ] || [ -z "$out" ]; then
  exec "${TP_CCACHE:-ccache}" "${args[@]}"
fi

rm -f "$out.sum"
"${args[@]}" || exit $?
# the command and every file the header was made from, each with the clone's folder replaced
{
  "${args[0]}" --version
  printf '%s\n' "${args[@]:1}" | sed -e "s|$base|@|g"
  if [ -n "$dep" ] && [ -f "$dep" ]; then
    # one sha256sum for all of them: a process per file cost seconds per header; sorted once the
    # clone's folder is out of the names (in any other order a clone in another folder would miss)
    sed -e 's/^[^:]*://' -e 's/\\$//' "$dep" | tr ' ' '\n' | grep -v '^$' | sort -u |
      xargs -d '\n' sha256sum | sed -e "s|$base|@|g" | LC_ALL=C sort
  fi
} | sha256sum | cut -d' ' -f1 > "$out.sum"

#!/usr/bin/env bash
# moc-cache.sh <moc> <checkout> <cache folder> <moc arguments...>: moc through a cache, as ccache
# does for the compiler (AUTOMOC runs it as AUTOMOC_EXECUTABLE). moc spends seconds per library
# reading the Qt headers, and AUTOMOC runs it for every header of a new build folder; neither ccache
# nor AUTOMOC keeps its output across build folders.
# An entry is found by moc's version, its arguments and the contents of the header and the
# predefined macros, with the checkout's folder left out, so another clone in any folder hits. It is
# used only while every file moc read for it (its dependency file) is still the same; its output
# and dependency file go back with this checkout's folder. Anything else (no cache folder, an
# option not seen here, CCACHE_DISABLE) runs moc itself.
set -uo pipefail
moc="$1" base="$2" cache="$3"
shift 3
[ -n "$cache" ] && [ -z "${CCACHE_DISABLE:-}" ] || exec "$moc" "$@"

out="" input="" predefs="" depfile=0 prev=""
norm=()
for a in "$@"; do
  case "$prev" in
    -o) out="$a" ;;
    --include) predefs="$a" ;;
  esac
  case "$a" in
    --output-dep-file) depfile=1 ;;
    -o|--include|-D*|-I*) ;;
    -*) [ "$prev" = "-o" ] || [ "$prev" = "--include" ] || exec "$moc" "$@" ;;
    *) [ "$prev" = "-o" ] || [ "$prev" = "--include" ] || input="$a" ;;
  esac
  norm+=("${a//"$base"/@}")
  prev="$a"
done
[ -n "$out" ] && [ -n "$input" ] && [ -f "$input" ] && [ "$depfile" = 1 ] || exec "$moc" "$@"

# the checkout's folder as a sed pattern, and back
pat="$(printf '%s' "$base" | sed -e 's/[]\/$*.^[]/\\&/g')"
rep="$(printf '%s' "$base" | sed -e 's/[\/&]/\\&/g')"
key="$({
  stat -L -c '%s %Y' "$moc"
  printf '%s\n' "${norm[@]}"
  sha256sum < "$input"
  [ -z "$predefs" ] || sha256sum < "$predefs"
} | sha256sum | cut -c1-40)"
entry="$cache/${key:0:2}/$key"

if [ -f "$entry/sums" ] &&
   sed -e "s/@TP_CHECKOUT@/$rep/" "$entry/sums" | sha256sum --quiet --status -c - 2>/dev/null; then
  sed -e "s/@TP_CHECKOUT@/$rep/g" "$entry/out" > "$out.tmp" && mv -f "$out.tmp" "$out" &&
    sed -e "s/@TP_CHECKOUT@/$rep/g" "$entry/dep" > "$out.d" && touch "$entry" && exit 0
fi

"$moc" "$@" || exit $?
[ -f "$out.d" ] || exit 0
# what moc read, each file's checksum by the name with the checkout's folder left out
tmp="$(mktemp -d "$cache/.new.XXXXXX" 2>/dev/null)" || { mkdir -p "$cache" && tmp="$(mktemp -d "$cache/.new.XXXXXX")"; } || exit 0
if sed -e '1s/^[^:]*://' -e 's/\\$//' "$out.d" | tr ' ' '\n' | grep -v '^$' | sort -u |
     xargs -d '\n' sha256sum 2>/dev/null | sed -e "s/  $pat/  @TP_CHECKOUT@/" > "$tmp/sums" &&
   sed -e "s/$pat/@TP_CHECKOUT@/g" "$out" > "$tmp/out" &&
   sed -e "s/$pat/@TP_CHECKOUT@/g" "$out.d" > "$tmp/dep"; then
  mkdir -p "${entry%/*}" && rm -rf "$entry" && mv -T "$tmp" "$entry" 2>/dev/null
fi
rm -rf "$tmp"
# now and then, entries unused for a month go
if [ $((RANDOM % 256)) = 0 ]; then
  find "$cache" -mindepth 2 -maxdepth 2 -type d -mtime +30 -exec rm -rf {} + 2>/dev/null
fi
exit 0

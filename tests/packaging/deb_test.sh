#!/usr/bin/env bash
# `cpack -G DEB` makes one package holding every piece under /usr, whose dependencies name the
# package of every shared library the executables link.
#   deb_test.sh BUILD APP_ID PROGRAM...
source "$(dirname "$0")/lib.sh"
build=$1 app=$2
shift 2
need cpack dpkg-deb dpkg-shlibdeps readelf
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/countersteer_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one countersteer_*.deb in $out: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = countersteer ] || fail "Package is $(field Package)"
[ "$(field Section)" = games ] || fail "Section is $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"

listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
expected=(./usr/share/countersteer/scenes/build.json ./usr/share/applications/$app.desktop
          ./usr/share/metainfo/$app.metainfo.xml ./usr/share/man/man6/countersteer.6.gz)
for size in 48 128 256; do expected+=(./usr/share/icons/hicolor/${size}x${size}/apps/$app.png); done
for program in "$@"; do expected+=(./usr/bin/$program); done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
outside=$(grep -vE '^\./(usr/.*)?$' <<<"$listing" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# Every library an executable links must be provided by a package the package depends on.
depends=$(field Depends)
names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
dpkg-deb -x "$deb" "$out/root"
owner() {  # the package owning a library, whichever spelling of its path dpkg recorded
  local path=$1 real
  real=$(readlink -f "$path")
  for candidate in "$path" "$real" "${path#/usr}" "/usr$path" "${real#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}
libraries=$(ldconfig -p)
for program in "$@"; do
  binary=$out/root/usr/bin/$program
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The first entry of that name: ldconfig lists the native architecture's first.
    path=$(awk -v so="$soname" '$1 == so && !found { print $NF; found = 1 }' <<<"$libraries")
    [ -n "$path" ] || fail "$program links $soname, which this machine does not have"
    package=$(owner "$path") || fail "no package owns $path ($soname, linked by $program)"
    [[ "$names" == *" $package "* ]] || fail "$program links $soname of $package, which Depends lacks: $depends"
  done
done
# What is opened at run time, which no linker sees.
for package in libgl1 fonts-dejavu-core; do
  [[ "$names" == *" $package "* ]] || fail "Depends lacks $package: $depends"
done
echo "$(basename "$deb"): Depends: $depends"

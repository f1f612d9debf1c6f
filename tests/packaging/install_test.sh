#!/usr/bin/env bash
# An install into a fresh prefix puts every piece where a Linux desktop looks for it, and the
# desktop entry and AppStream metadata pass their validators.
#   install_test.sh BUILD PREFIX APP_ID "ICON_SIZES" PROGRAM...
source "$(dirname "$0")/lib.sh"
build=$1 prefix=$2 app=$3 sizes=$4
shift 4
need desktop-file-validate appstreamcli

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  section=1
  [ "$program" = countersteer ] && section=6
  [ -s "$prefix/share/man/man$section/$program.$section.gz" ] || fail "no man page for $program"
done
[ -f "$prefix/share/countersteer/scenes/build.json" ] || fail "the content is not in share/countersteer"
[ ! -e "$prefix/share/countersteer/locale/README.md" ] || fail "the content's READMEs are installed"

desktop=$prefix/share/applications/$app.desktop
[ -f "$desktop" ] || fail "no desktop entry $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Icon=$app" "$desktop" || fail "the desktop entry does not name the icon $app"

for size in $sizes; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
  [ -f "$icon" ] || fail "no ${size} px icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon"), not ${size}x${size}"
done

metainfo=$prefix/share/metainfo/$app.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $app.desktop"

if [ -x "$prefix/bin/countersteer-server" ]; then
  for f in countersteer-server.service countersteer-server.default; do
    [ -f "$prefix/share/doc/countersteer/examples/$f" ] || fail "no $f among the documentation's examples"
  done
  # Shipped as an example, never enabled: nothing under lib/systemd or etc.
  [ ! -e "$prefix/lib/systemd" ] && [ ! -e "$prefix/etc" ] || fail "the service is installed as enabled"
fi
echo "installed into $prefix"

#!/usr/bin/env bash
# `countersteer --help` names every option the game parses and every environment variable it
# reads, and each installed program's man page describes every option its --help lists.
#   help_test.sh SOURCE PREFIX PROGRAM...
source "$(dirname "$0")/lib.sh"
src=$1 prefix=$2
shift 2
need gzip

help=$("$prefix/bin/countersteer" --help)
for option in $(grep -ohE '"--[a-z][a-z0-9-]*"' "$src"/src/app/*.cpp | tr -d '"' | sort -u); do
  grep -qF -- "$option" <<<"$help" || fail "countersteer --help does not list $option"
done
variables=$( (grep -rohE 'getenv\("[A-Z_]+"\)' "$src/src" | grep -oE '[A-Z_]{2,}'
              grep -rohE '"(COUNTERSTEER|XDG)_[A-Z_]+"' "$src/src" | tr -d '"') | sort -u)
for variable in $variables; do
  grep -qw -- "$variable" <<<"$help" || fail "countersteer --help does not list the environment variable $variable"
done

for program in "$@"; do
  page=$(ls "$prefix"/share/man/man*/"$program".[0-9].gz)
  text=$(gzip -dc "$page" | sed 's/\\-/-/g')
  for option in $("$prefix/bin/$program" --help 2>&1 | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "the man page of $program does not describe $option"
  done
  # groff's warnings catch broken macros and escapes.
  if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "groff warns about the man page of $program: $warnings"
  fi
done
echo "help and man pages agree"

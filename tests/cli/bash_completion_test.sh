#!/usr/bin/env bash
# The bash completion of the three programs, as bash-completion runs it:
# options from each program's --help, folders only after the options that
# take one and for the folder operands, nothing for the companion's
# operands. Exits 77 (skipped) without bash-completion.
#
#   bash_completion_test.sh COMPLETION TAVRUNE-CONVERT KELDO-SAMPLE [TAVRUNE]
set -u
completion=$1
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "SKIP: bash-completion is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/here" "$work/here/data" "$work/here/dump"
touch "$work/here/datafile"
shift
for program in "$@"; do ln -s "$program" "$work/bin/$(basename "$program")"; done

# complete LINE: the words bash-completion offers for LINE (cursor at its
# end), sorted, one line.
complete_line() {
  PATH="$work/bin:$PATH" bash --norc --noprofile -c '
    cd "$3/here" || exit 1
    . "$1"; . "$2"
    read -r -a COMP_WORDS <<<"$4"
    [[ $4 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$4; COMP_POINT=${#4}
    _keldo_converter "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]:-}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' sh "$framework" "$completion" "$work" "$1"
}

status=0
expect() {
  local line=$1 want=$2 got
  got=$(complete_line "$line")
  got=${got% }
  if [ "$got" = "$want" ]; then
    echo "ok: '$line' -> $got"
  else
    echo "FAIL: '$line' gives '$got', not '$want'"
    status=1
  fi
}

expect "tavrune-convert --qu" "--quiet"
expect "tavrune-convert --di" "--directory"
expect "tavrune-convert --ver" "--verify --version"
expect "tavrune-convert -C d" "data dump"
expect "tavrune-convert --directory da" "data"
expect "tavrune-convert --output-dir d" "data dump"
expect "tavrune-convert --wait " ""
expect "tavrune-convert " ""
expect "keldo-sample --rec" "--records-multiplier --records-per-file"
expect "keldo-sample da" "data"
if [ -e "$work/bin/tavrune" ]; then
  expect "tavrune --he" "--help"
  expect "tavrune d" "data dump"
fi
exit $status

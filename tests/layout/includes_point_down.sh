#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest first:
# the engine's folders in the order below, then the command handler, then the shell (which knows
# nothing of the commands), then start-up, the tools and the benchmarks, which may include anything.
#   includes_point_down.sh SOURCE_ROOT
set -u
root=$1
engine_layers=(util text json model tags rules codec fs plans)

rank_of() {  # the rank of an include's first folder, or nothing for a folder no layer owns
  local i
  for i in "${!engine_layers[@]}"; do [ "${engine_layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  case $1 in
    commands) echo 20 ;;
    shell) echo 21 ;;
  esac
}

status=0
# A folder no layer names would be checked in neither direction: every engine folder must be a layer,
# and every layer a folder.
for dir in "${engine_layers[@]/#/engine/src/}" app/commands app/shell; do
  [ -d "$root/$dir" ] || { echo "$dir: a layer without its folder"; status=1; }
done
[ $status = 0 ] || exit $status
for dir in "$root"/engine/src/*/; do
  name=$(basename "$dir")
  [ -n "$(rank_of "$name")" ] || { echo "engine/src/$name: a folder of no layer; add it to engine_layers"; status=1; }
done

check() {  # check FOLDER RANK [ALSO_ALLOWED_RANK]: no file in FOLDER includes above RANK
  local folder=$1 rank=$2 also=${3:-} file line target r
  while IFS= read -r file; do
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%/*}
      r=$(rank_of "$target")
      [ -z "$r" ] && continue
      if [ "$r" -gt "$rank" ] && [ "$r" != "$also" ]; then
        echo "${file#"$root"/}: includes ${line#*#include } from a higher layer"
        status=1
      fi
    done < <(grep -E '^#include "[a-z_]+/' "$file")
  done < <(find "$folder" -name '*.cpp' -o -name '*.hpp')
}

for i in "${!engine_layers[@]}"; do check "$root/engine/src/${engine_layers[$i]}" "$i"; done
check "$root/app/commands" 20
# The shell sits beside the commands, not above them: it may use the engine but not the commands.
check "$root/app/shell" 19 21
exit $status

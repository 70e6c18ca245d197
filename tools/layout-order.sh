# The order of areas both layout checks share; sourced by tools/check-app-layout and
# tools/check-core-layout. An order file lists one area a line, bottom first; `#`
# starts a comment.

declare -A rank=()
failed=0
fail() { echo "$1" >&2; failed=1; }

# read_layers <order file> <folder of the areas> <name shown for the file>
read_layers() {
  local file=$1 root=$2 shown=$3 line n=0
  [[ -f $file ]] || { echo "$shown: missing" >&2; exit 1; }
  while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    if [[ ! $line =~ ^[a-z_]+$ ]]; then fail "$shown: \"$line\" is not an area name"; continue; fi
    [[ -n ${rank[$line]+x} ]] && fail "$shown: $line is listed twice"
    rank[$line]=$n
    n=$((n + 1))
    [[ -d $root/$line ]] || fail "$shown: $line has no folder"
  done <"$file"
}

# check_includes <folder of the areas> <prefix shown before file names> <name shown for the order>
# Every area includes only its own and areas listed before it.
check_includes() {
  local root=$1 prefix=$2 shown=$3 area file line included target
  for area in "${!rank[@]}"; do
    [[ -d $root/$area ]] || continue
    while IFS=: read -r file line included; do
      target=${included#*\"}
      target=${target%%/*}
      [[ -n ${rank[$target]+x} && $target != "$area" ]] || continue
      if ((rank[$target] > rank[$area])); then
        fail "$prefix${file#"$root"/}:$line: $area must not include $target/, which $shown lists above it"
      fi
    done < <(grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$root/$area" \
               --include='*.cpp' --include='*.h' || true)
  done
}

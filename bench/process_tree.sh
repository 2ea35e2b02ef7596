# Sourced by the window benchmarks: `tree PID` prints PID and every process below it.
tree() {
  local all=("$1") i=0
  while [ $i -lt ${#all[@]} ]; do
    for child in $(cat /proc/"${all[$i]}"/task/*/children 2>/dev/null); do all+=("$child"); done
    i=$((i + 1))
  done
  echo "${all[@]}"
}

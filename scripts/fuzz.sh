#!/usr/bin/env bash
# Runs every fuzzer of the linux-fuzz preset (fuzz/) for RUNS inputs each, two at a time:
#   bash scripts/fuzz.sh [RUNS] [--fresh]        (RUNS defaults to 1000000)
# Each grows its own corpus in build/linux-fuzz/fuzz/corpus/<name> from the seeds, kept between
# runs; with --fresh it starts from the seeds alone and keeps nothing (what scripts/test.sh
# does, so that its time does not grow with the corpus). The input of a crash, leak or time-out
# lands in build/linux-fuzz/fuzz/artifacts/ and fails the script; the log of each run is
# build/linux-fuzz/fuzz/logs/<name>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=1000000
fresh=false
for arg in "$@"; do
  case $arg in
    --fresh) fresh=true ;;
    *[!0-9]* | "") echo "usage: scripts/fuzz.sh [RUNS] [--fresh]" >&2; exit 2 ;;
    *) runs=$arg ;;
  esac
done
bash scripts/deps.sh
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz -j 2

dir=build/linux-fuzz/fuzz
mkdir -p "$dir/logs" "$dir/artifacts"
corpus=$dir/corpus
if $fresh; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
names=(language config_ini profile profile_import skin_stream swf)

run_one() {
  local name=$1 rc=0
  mkdir -p "$corpus/$name"
  "$dir/fuzz_$name" -runs="$runs" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$corpus/$name" "$dir/seeds/$name" >"$dir/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$name.status"
}

# At most two at a time: the machine has two cores and others build on it.
for name in "${names[@]}"; do
  while (($(jobs -pr | wc -l) >= 2)); do wait -n || true; done
  run_one "$name" &
done
wait

status=0
printf '%-15s %10s %8s %8s %8s  %s\n' fuzzer runs seconds cov ft result
for name in "${names[@]}"; do
  log=$dir/logs/$name.log
  done_line=$(grep -E '^Done [0-9]+ runs in' "$log" | tail -1 || true)
  stats=$(grep -E '#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  result=ok
  [ "$(cat "$dir/logs/$name.status")" = 0 ] || result="FAILED (see $log)"
  printf '%-15s %10s %8s %8s %8s  %s\n' "$name" \
    "$(sed -E 's/^Done ([0-9]+) runs.*/\1/' <<<"$done_line")" \
    "$(sed -E 's/.* in ([0-9]+) second.*/\1/' <<<"$done_line")" \
    "$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$stats")" \
    "$(sed -E 's/.*ft: ([0-9]+).*/\1/' <<<"$stats")" "$result"
  [ "$result" = ok ] || status=1
done
exit $status

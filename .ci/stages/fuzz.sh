# Fuzzing: the seeds in the suite, each fuzzer for 60 s, and the coverage of what they reached
# Each fuzzer grows its corpus in build/fuzz/corpus/NAME; fuzz/coverage then
# measures the corpora as they stand.
packages $suite_packages clang libclang-rt-14-dev llvm-14
workflow fuzz
mkdir -p build/fuzz/findings
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" _fuzzer.cpp)
  fuzzer=build/fuzz/fuzz/${name}_fuzzer
  mkdir -p "build/fuzz/corpus/$name"
  log=build/fuzz/$name.log
  if ! "$fuzzer" -max_total_time=60 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$name-" \
      "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log"
    grep -E 'fuzzer:|SUMMARY:' "$log" || true
    echo "the $name fuzzer found a failing input; it is in build/fuzz/findings/"
    exit 1
  fi
  # libFuzzer's status lines: the run's number, what happened, and cov:, the
  # count of the game's edges reached so far.
  awk -v name="$name" '
    $2 == "INITED" { seeds = $4 }
    $3 == "cov:" && $4 > reached { reached = $4; grew = substr($1, 2) }
    /^stat::number_of_executed_units/ { runs = $2 }
    /^stat::new_units_added/ { added = $2 }
    END { printf "%s: %d runs, %d inputs added; edges: %d from the seeds, " \
      "%d at the end, the last reached at run %d\n",
      name, runs, added, seeds, reached, grew }' "$log"
done
sh fuzz/coverage

# Fuzzing: the seed corpora in the suite, then each fuzzer for 60 s on the
# corpus it grows in build/fuzz/corpus/NAME, then the coverage of the
# corpora as they stand (fuzz/coverage).
packages clang libclang-rt-14-dev llvm-14
workflow fuzz
mkdir -p build/fuzz/findings
for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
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
  # libFuzzer's lines: cov is the count of edges reached, first with the
  # seeds alone, then at the end.
  awk -v name="$name" '
    / INITED / { for (i = 1; i < NF; ++i) if ($i == "cov:") start = $(i + 1) }
    / NEW / { last = $1 }
    / DONE / { for (i = 1; i < NF; ++i) if ($i == "cov:") end = $(i + 1) }
    /^stat::number_of_executed_units/ { runs = $2 }
    /^stat::new_units_added/ { added = $2 }
    END { printf "%s: %d runs, %d inputs added, edges %d with the seeds, %d at the end (last new at run %s)\n",
      name, runs, added, start, end, substr(last, 2) }' "$log"
done
sh fuzz/coverage

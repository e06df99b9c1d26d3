# Fuzzing: the seed corpus in the suite, then 60 s of new inputs
packages $suite_packages clang libclang-rt-14-dev
workflow fuzz
mkdir -p build/fuzz/corpus build/fuzz/findings
if ! build/fuzz/fuzz/ponderoo_fuzzer -max_total_time=60 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ \
    build/fuzz/corpus fuzz/corpus >build/fuzz/fuzzing.log 2>&1; then
  tail -n 60 build/fuzz/fuzzing.log
  grep -E 'game fuzzer:|SUMMARY:' build/fuzz/fuzzing.log || true
  echo "the fuzzer found a failing input; it is in build/fuzz/findings/"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' build/fuzz/fuzzing.log

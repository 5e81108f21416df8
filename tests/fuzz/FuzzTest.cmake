# Runs the response decoder's fuzz target for a bounded time from a fresh seed corpus.
# -DFUZZER=... -DWRITE_SEEDS=... -DWORK_DIR=... -DSECONDS=...
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/seeds ${WORK_DIR}/found)
execute_process(COMMAND ${WRITE_SEEDS} ${WORK_DIR}/seeds RESULT_VARIABLE written)
if(NOT written EQUAL 0)
    message(FATAL_ERROR "the seed corpus could not be written")
endif()
# A fixed seed, so a run finds what the same run found before; any crash, leak, report or input
# slower than ten seconds (a hang) fails it.
execute_process(COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -max_len=262144 -print_final_stats=1 ${WORK_DIR}/found ${WORK_DIR}/seeds
                RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "the fuzz target failed (${fuzzed})")
endif()

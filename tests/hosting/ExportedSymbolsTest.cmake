# A plug-in binary must export its format's entry points and nothing else: a symbol of ours left
# visible can bind to another plug-in's or the host's copy of the same name.
# BINARY: the shared object; EXPECTED: the entry points, separated by ';' (or '|' from the command line).
string(REPLACE "|" ";" expected "${EXPECTED}")
execute_process(COMMAND ${NM} -D --defined-only "${BINARY}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "${NM} -D --defined-only ${BINARY} failed (${code}):\n${err}")
endif()

# Lines are "address type name"; the name may carry a version ("name@@VERSION").
set(exported "")
string(REPLACE "\n" ";" lines "${out}")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ @]+)")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
    list(LENGTH exported count)
    string(REPLACE ";" "\n  " shown "${exported}")
    message(FATAL_ERROR "${BINARY} exports ${count} symbols, expected only ${EXPECTED}:\n  ${shown}")
endif()

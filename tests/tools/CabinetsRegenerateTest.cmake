# Regenerates the built-in cabinet responses and compares them byte for byte with resources/cabinets.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND ${GENERATOR} "${WORK_DIR}" RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "kelvorn-cabinets failed (${code}): ${err}")
endif()

file(GLOB expected_files RELATIVE "${EXPECTED_DIR}" "${EXPECTED_DIR}/*.wav")
file(GLOB made_files RELATIVE "${WORK_DIR}" "${WORK_DIR}/*.wav")
list(SORT expected_files)
list(SORT made_files)
if(NOT expected_files STREQUAL made_files)
    message(FATAL_ERROR "generated ${made_files}, committed ${expected_files}")
endif()

foreach(name IN LISTS expected_files)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${name}" "${EXPECTED_DIR}/${name}"
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "${name} differs from what kelvorn-cabinets makes; run it into resources/cabinets")
    endif()
endforeach()

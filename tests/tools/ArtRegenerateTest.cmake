# Redraws the editor's pictures and compares their decoded pixels with resources/images.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND ${GENERATOR} "${WORK_DIR}" RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "kelvorn-art failed (${code}): ${err}")
endif()

execute_process(COMMAND ${GENERATOR} --compare "${WORK_DIR}" "${EXPECTED_DIR}" RESULT_VARIABLE different ERROR_VARIABLE err)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "the pictures differ from what kelvorn-art draws; run it into resources/images\n${err}")
endif()

# The comparison itself must see a changed picture.
file(COPY_FILE "${WORK_DIR}/boostButtonDownImage.png" "${WORK_DIR}/boostButtonNormalImage.png")
execute_process(COMMAND ${GENERATOR} --compare "${WORK_DIR}" "${EXPECTED_DIR}" RESULT_VARIABLE different ERROR_VARIABLE err)
if(NOT different EQUAL 1 OR NOT err MATCHES "boostButtonNormalImage.png: pixel")
    message(FATAL_ERROR "--compare missed a changed picture (${different}): ${err}")
endif()

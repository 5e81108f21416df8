# Runs lilv's lv2info on the built bundle: it must find the plug-in, its binary, its four audio
# ports and its class, and lilv's own account of the plug-in (-p) must carry the licence.
if(NOT LV2INFO)
    message(FATAL_ERROR "lv2info not found: install lilv-utils (scripts/setup.sh does)")
endif()

# The system's LV2 folder holds lv2core's class tree, which lilv needs to name the class.
get_filename_component(bundle_folder "${LV2_BUNDLE}" DIRECTORY)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(lv2info ${CMAKE_COMMAND} -E env "LV2_PATH=${bundle_folder}:/usr/lib/lv2" ${LV2INFO})
set(description "${WORK_DIR}/description.ttl")
execute_process(COMMAND ${lv2info} -p "${description}" ${LV2_URI} RESULT_VARIABLE written_code)
execute_process(COMMAND ${lv2info} ${LV2_URI} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT written_code EQUAL 0)
    message(FATAL_ERROR "lv2info ${LV2_URI} failed (${code}, ${written_code}):\n${out}\n${err}")
endif()

foreach(expected
        "Name: +Kelvorn\n"
        "Class: +Amplifier Plugin\n"
        "Author: +Orvanel\n"
        "Binary: +file://[^\n]*/Kelvorn.lv2/libKelvorn.so\n"
        "state#interface"
        "Symbol: +audio_in_1\n" "Symbol: +audio_in_2\n" "Symbol: +audio_out_1\n" "Symbol: +audio_out_2\n")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "lv2info output lacks '${expected}':\n${out}")
    endif()
endforeach()
if(err MATCHES "[Ee]rror|[Ww]arning")
    message(FATAL_ERROR "lv2info complained:\n${err}")
endif()

file(READ "${description}" turtle)
if(NOT turtle MATCHES "doap:license <http://spdx.org/licenses/GPL-3.0-or-later>")
    message(FATAL_ERROR "lilv reads no GPL-3.0-or-later licence for ${LV2_URI}:\n${turtle}")
endif()

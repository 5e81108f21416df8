# Runs lilv's lv2info on the built bundle: it must find the plug-in, its binary and its four audio ports.
if(NOT LV2INFO)
    message(FATAL_ERROR "lv2info not found: install lilv-utils (scripts/setup.sh does)")
endif()

get_filename_component(bundle_folder "${LV2_BUNDLE}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${bundle_folder}" ${LV2INFO} ${LV2_URI}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "lv2info ${LV2_URI} failed (${code}):\n${out}\n${err}")
endif()

foreach(expected
        "Name: +Kelvorn\n"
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

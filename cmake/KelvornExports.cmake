# What a plug-in binary shows the dynamic linker. Hidden visibility keeps our own code in, but the
# standard library's templates and inline variables instantiated in it stay visible; a version
# script leaves exactly the format's entry points exported.
function(kelvorn_export_only target)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    list(JOIN ARGN "; " symbols)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    file(WRITE "${script}" "{\n  global: ${symbols};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

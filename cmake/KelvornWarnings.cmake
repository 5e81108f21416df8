# Warnings apply to our own sources only; JUCE's module sources compile inside the same
# targets and are not ours to fix.
set(KELVORN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)

function(kelvorn_warnings target)
    target_compile_options(${target} PRIVATE ${KELVORN_WARNING_FLAGS})
endfunction()

# For targets that also compile JUCE modules: flags on the listed files only.
function(kelvorn_own_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${KELVORN_WARNING_FLAGS}")
endfunction()

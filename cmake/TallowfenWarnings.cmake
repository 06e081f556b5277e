# Warnings for our own code. JUCE's module sources keep the framework's defaults.
set(TALLOWFEN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunused -Wsign-compare)
if(TALLOWFEN_WERROR)
    list(APPEND TALLOWFEN_WARNING_FLAGS -Werror)
endif()

function(tallowfen_own_warnings target)
    target_compile_options(${target} PRIVATE ${TALLOWFEN_WARNING_FLAGS})
endfunction()

function(tallowfen_own_warnings_on_sources)
    string(REPLACE ";" " " flags "${TALLOWFEN_WARNING_FLAGS}")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_FLAGS "${flags}")
endfunction()

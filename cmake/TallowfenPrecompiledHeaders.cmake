# The framework's headers take most of the time of each of our translation units, so a clean
# build (CI) parses them once per target. ccache cannot cache a build that uses them, so they stay
# off where ccache is the compiler launcher.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(tallowfen_precompile_default OFF)
else()
    set(tallowfen_precompile_default ON)
endif()
option(TALLOWFEN_PRECOMPILE_HEADERS "Precompile the framework's headers for our sources and tests"
    ${tallowfen_precompile_default})

# The framework's own module sources set options before they include their headers.
file(GLOB tallowfen_framework_module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
set_source_files_properties(${tallowfen_framework_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# Each target gets its own: a precompiled header holds the target's definitions.
function(tallowfen_precompile_framework_headers target)
    if(TALLOWFEN_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} PRIVATE
            <juce_audio_utils/juce_audio_utils.h> <juce_dsp/juce_dsp.h> <juce_gui_extra/juce_gui_extra.h> ${ARGN})
    endif()
endfunction()

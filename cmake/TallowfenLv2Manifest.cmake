# JUCE writes the LV2 bundle's turtle files by loading the built plug-in in a helper program after
# the link. Loaded there, the plug-in makes its maker's folder and settings file in the documents
# folder of whoever builds it; the helper runs here with a home of its own in the build tree.
# What the written description leaves out or says wrongly is then mended by
# tallowfen-lv2-description.sh.
# Included before juce_add_plugin, which then uses this juce_lv2_helper instead of making its own.
get_target_property(tallowfen_plugin_client_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
add_executable(tallowfen_lv2_turtle_writer
    "${tallowfen_plugin_client_path}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")
target_compile_features(tallowfen_lv2_turtle_writer PRIVATE cxx_std_17)
find_package(Threads REQUIRED)
target_link_libraries(tallowfen_lv2_turtle_writer PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)

set(tallowfen_lv2_helper_script "${PROJECT_BINARY_DIR}/lv2-turtle-writer.sh")
file(GENERATE OUTPUT "${tallowfen_lv2_helper_script}"
    CONTENT "#!/bin/sh
set -e
home='${PROJECT_BINARY_DIR}/lv2-turtle-writer-home'
rm -rf \"$home\"
mkdir -p \"$home\"
HOME=\"$home\" XDG_CONFIG_HOME=\"$home/.config\" XDG_CACHE_HOME=\"$home/.cache\" XDG_DATA_HOME=\"$home/.local/share\" \\
    '$<TARGET_FILE:tallowfen_lv2_turtle_writer>' \"$@\"
sh '${CMAKE_CURRENT_LIST_DIR}/tallowfen-lv2-description.sh' \"$(dirname \"$1\")\"
"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_executable(juce_lv2_helper IMPORTED GLOBAL)
set_target_properties(juce_lv2_helper PROPERTIES IMPORTED_LOCATION "${tallowfen_lv2_helper_script}")

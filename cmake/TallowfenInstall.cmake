# Installs the plug-in where Linux hosts scan for it, the standalone app and the headless host,
# a desktop entry for the app and the licence texts of the embedded fonts.
#
# A user's build installs for that user: prefix ~/.local, VST3 in ~/.vst3, LV2 in ~/.lv2. A build
# configured by root installs system-wide under /usr/local (lib/vst3, lib/lv2), which every user's
# hosts scan; a per-user install into /root would be found by no one. Any other prefix gets
# <prefix>/lib/vst3 and <prefix>/lib/lv2. The folders are cache variables, so a test or a packager
# can point them elsewhere.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    execute_process(COMMAND id -u OUTPUT_VARIABLE tallowfen_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT tallowfen_uid STREQUAL "0")
        set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install path prefix" FORCE)
    endif()
endif()

include(GNUInstallDirs)

set(TALLOWFEN_VST3_INSTALL_DIR "" CACHE PATH
    "Folder of the VST3 bundle (empty: ~/.vst3 for a prefix ~/.local, else <prefix>/lib/vst3)")
set(TALLOWFEN_LV2_INSTALL_DIR "" CACHE PATH
    "Folder of the LV2 bundle (empty: ~/.lv2 for a prefix ~/.local, else <prefix>/lib/lv2)")

# Chosen from the prefix at every configure, so that a new prefix moves the bundles along with it.
# A prefix <home>/.local is a user's: the bundles go to <home>/.vst3 and <home>/.lv2.
get_filename_component(tallowfen_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
get_filename_component(tallowfen_prefix_name "${tallowfen_prefix}" NAME)
get_filename_component(tallowfen_home "${tallowfen_prefix}" DIRECTORY)

foreach(format IN ITEMS VST3 LV2)
    string(TOLOWER ${format} folder)
    if(NOT TALLOWFEN_${format}_INSTALL_DIR STREQUAL "")
        set(tallowfen_${folder}_dir "${TALLOWFEN_${format}_INSTALL_DIR}")
    elseif(tallowfen_prefix_name STREQUAL ".local")
        set(tallowfen_${folder}_dir "${tallowfen_home}/.${folder}")
    else()
        # Hosts look in lib/, never in Debian's multiarch library folder.
        set(tallowfen_${folder}_dir "lib/${folder}")
    endif()
    if(IS_ABSOLUTE "${tallowfen_${folder}_dir}")
        set(TALLOWFEN_${format}_INSTALL_FULL_DIR "${tallowfen_${folder}_dir}")
    else()
        set(TALLOWFEN_${format}_INSTALL_FULL_DIR "${tallowfen_prefix}/${tallowfen_${folder}_dir}")
    endif()
endforeach()

# The plug-in is shared code plus one thin target per format; JUCE leaves each bundle in the
# artefacts folder (JUCE_PLUGIN_ARTEFACT_FILE), the LV2 one with the manifest written after linking.
get_target_property(tallowfen_vst3_bundle Tallowfen_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(tallowfen_lv2_bundle Tallowfen_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${tallowfen_vst3_bundle}" DESTINATION "${tallowfen_vst3_dir}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${tallowfen_lv2_bundle}" DESTINATION "${tallowfen_lv2_dir}" USE_SOURCE_PERMISSIONS)
install(TARGETS Tallowfen_Standalone tallowfen_host RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop entry names the app by its full path: ~/.local/bin is not on every user's PATH.
# The prefix is the one of the install run (cmake --install --prefix), so the entry is written then.
set(tallowfen_desktop_entry "${CMAKE_CURRENT_BINARY_DIR}/audio.corvane.tallowfen.desktop")
set(tallowfen_app_name "$<TARGET_FILE_NAME:Tallowfen_Standalone>")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(tallowfen_app_path "${CMAKE_INSTALL_BINDIR}/${tallowfen_app_name}")
else()
    set(tallowfen_app_path "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${tallowfen_app_name}")
endif()
install(CODE "
    file(WRITE \"${tallowfen_desktop_entry}\" \"[Desktop Entry]
Type=Application
Name=Tallowfen
GenericName=Overdrive Pedal
Comment=Analog modeled overdrive pedal.
Exec=${tallowfen_app_path}
Icon=audio.corvane.tallowfen
Terminal=false
Categories=AudioVideo;Audio;
\")")
install(FILES "${tallowfen_desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# Desktop menus find the entry's icon by name in the icon theme that every theme falls back on.
install(FILES "${PROJECT_SOURCE_DIR}/resources/images/icon.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps"
    RENAME audio.corvane.tallowfen.png)

# Every installed binary embeds the fonts, so their licences travel inside each bundle and with
# the programs in bin/. Debian names every such file "copyright": the package folder keeps them apart.
foreach(licence IN LISTS TALLOWFEN_FONT_LICENSE_FILES)
    get_filename_component(licence_folder "${licence}" DIRECTORY)
    get_filename_component(licence_folder "${licence_folder}" NAME)
    foreach(destination IN ITEMS
            "${tallowfen_vst3_dir}/Tallowfen.vst3/Contents/Resources/licences"
            "${tallowfen_lv2_dir}/Tallowfen.lv2/licences"
            "${CMAKE_INSTALL_DOCDIR}/licences")
        install(FILES "${licence}" DESTINATION "${destination}/${licence_folder}")
    endforeach()
endforeach()

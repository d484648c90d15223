# The Windows installer and the portable .zip: `cmake --build <dir> --target
# windows_installer` lays out the program folder (tools/windows/package.sh)
# and builds Pelvanti-<version>-setup.exe (NSIS) and
# Pelvanti-<version>-portable.zip in the build folder.

install(TARGETS pelvanti pelvanti-cli RUNTIME DESTINATION .)

# The shell names for the installer, from the list the program is built with.
set(PELVANTI_SHEET_EXTENSION_LINES "")
foreach(extension IN LISTS PELVANTI_SHEET_EXTENSIONS)
    string(APPEND PELVANTI_SHEET_EXTENSION_LINES "    !insertmacro \${NAME} \"${extension}\"\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/tools/windows/shell_names.nsh.in ${PROJECT_BINARY_DIR}/shell_names.nsh @ONLY)

find_program(PELVANTI_MAKENSIS makensis)
add_custom_target(windows_installer
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/windows/package.sh ${PROJECT_BINARY_DIR}
    DEPENDS pelvanti pelvanti-cli
    USES_TERMINAL
    VERBATIM)

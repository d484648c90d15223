# The Windows installer and the portable .zip: `cmake --build <dir> --target
# windows_installer` lays out the program folder (tools/windows/package.sh)
# and builds Pelvanti-<version>-setup.exe (NSIS) and
# Pelvanti-<version>-portable.zip in the build folder.

install(TARGETS pelvanti pelvanti-cli RUNTIME DESTINATION .)

find_program(PELVANTI_MAKENSIS makensis)
add_custom_target(windows_installer
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/windows/package.sh ${PROJECT_BINARY_DIR}
    DEPENDS pelvanti pelvanti-cli
    USES_TERMINAL
    VERBATIM)

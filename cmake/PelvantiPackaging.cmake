# The Debian package: `cmake --build build --target package` makes
# pelvanti_<version>_amd64.deb with both programs, the desktop entry, the icon
# and the MIME type of statistics files (the install() rules of src/app).
#
# The run-time dependencies are written out rather than worked out by
# dpkg-shlibdeps, so the package builds without dpkg-dev. They are Debian 12's
# packages of the shared libraries the two programs link (checked with
# `objdump -p` and `dpkg -S`), with the floors dpkg-shlibdeps finds (Qt: the
# 6.4 the build asks for), plus what the desktop program needs to be read: a
# CJK font and Qt's own translations. Keep the list in step with the
# target_link_libraries() of src/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvanti)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelvanti")
set(CPACK_PACKAGE_CONTACT "Pelvanti developers <pelvanti@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Attendance results and pay from a month of check-in records")
set(CPACK_PACKAGE_DESCRIPTION "Pelvanti imports a month of check-in records (.xls or .xlsx) and works
out for every person and day the shifts worked, lateness, early leave,
missing check-ins, absences and overtime, then the pay. It has a desktop
program (pelvanti) and a command-line tool (pelvanti-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(pelvanti_qt_floor 6.4)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= ${pelvanti_qt_floor})"
    "libqt6gui6 (>= ${pelvanti_qt_floor})"
    "libqt6widgets6 (>= ${pelvanti_qt_floor})"
    "libqt6printsupport6 (>= ${pelvanti_qt_floor})"
    "libqt6network6 (>= ${pelvanti_qt_floor})"
    "libxlsxwriter4 (>= 1.1.4)"
    "libzip4 (>= 1.0)"
    "libexpat1 (>= 2.0.1)"
    "libgsf-1-114 (>= 1.14.8)"
    "libical3 (>= 3.0)"
    "libglib2.0-0 (>= 2.12.0)"
    "libstdc++6 (>= 11)"
    "libgcc-s1 (>= 3.0)"
    "libc6 (>= 2.34)"
    "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei"
    "qt6-translations-l10n"
    # Opens the check-in sheet template and the export folder.
    "xdg-utils")
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)

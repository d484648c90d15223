# The libraries of a Windows build, found in the cross prefix
# (tools/windows/build-prefix.sh) by their headers and import libraries rather
# than through pkg-config, under the target names the Debian build gets from
# pkg_check_modules(), so src/ links them the same way on both. The .xls
# reader goes through libolecf there (libgsf would bring all of GLib along);
# PkgConfig::LIBGSF names it, so the targets that link the reader need no
# change.

function(pelvanti_windows_library target header)
    cmake_parse_arguments(ARG "" "" "NAMES;DEFINES" ${ARGN})
    string(MAKE_C_IDENTIFIER "${target}" id)
    find_path(${id}_INCLUDE_DIR ${header})
    find_library(${id}_LIBRARY NAMES ${ARG_NAMES})
    if(NOT ${id}_INCLUDE_DIR OR NOT ${id}_LIBRARY)
        message(FATAL_ERROR "${target}: ${header} or the library (${ARG_NAMES}) is not in the Windows prefix "
                            "'${PELVANTI_WINDOWS_PREFIX}': build it with tools/windows/build-prefix.sh")
    endif()
    add_library(${target} UNKNOWN IMPORTED)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${${id}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${${id}_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

pelvanti_windows_library(PkgConfig::LIBZIP zip.h NAMES libzip.dll.a zip)
pelvanti_windows_library(PkgConfig::EXPAT expat.h NAMES libexpat.dll.a expat)
pelvanti_windows_library(PkgConfig::XLSXWRITER xlsxwriter.h NAMES libxlsxwriter.dll.a xlsxwriter)
pelvanti_windows_library(PkgConfig::LIBICAL libical/ical.h NAMES libical.dll.a ical)
pelvanti_windows_library(PkgConfig::LIBGSF libolecf.h NAMES libolecf.dll.a olecf)

# The DLLs a Windows build brings along: the libraries above, their zlib and
# the GCC run time of the posix thread model.
set(PELVANTI_WINDOWS_RUNTIME_DIRS
    ${PELVANTI_WINDOWS_PREFIX}/bin
    /usr/x86_64-w64-mingw32/bin
    /usr/x86_64-w64-mingw32/lib
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix)

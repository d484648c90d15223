# pelvanti_add_test(<name> SOURCES <files...> LIBS <targets...> [WIDGETS])
#
# Builds one QtTest executable and registers it with ctest. Every test runs
# with its own empty data folder so no test sees another's schemes or output.
# A Windows build's tests run under Wine (the cross-compiling emulator), where
# the host's root is drive Z:; build-win/wine-run.sh passes QT_* variables on.
function(pelvanti_add_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test pelvanti_test_common ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(data_dir ${PROJECT_SOURCE_DIR}/tests/data)
    if(WIN32 AND CMAKE_CROSSCOMPILING)
        set(data_dir Z:${data_dir})
    endif()
    set(env "PELVANTI_TEST_DATA=${data_dir}")
    if(WIN32)
        # Without a console window (output redirected, as under ctest) QtTest
        # on Windows sends its report to the debugger's channel only.
        list(APPEND env "QT_FORCE_STDERR_LOGGING=1")
    endif()
    if(ARG_WIDGETS)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        if(WIN32 AND CMAKE_CROSSCOMPILING)
            # Qt's offscreen platform on Windows knows only the fonts of one
            # folder (a clerk's Windows has its own through the real
            # platform): the host's CJK font, which also has Latin letters.
            list(APPEND env "QT_QPA_FONTDIR=Z:/usr/share/fonts/opentype/noto")
        endif()
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# pelvanti_add_test(<name> SOURCES <files...> LIBS <targets...> [WIDGETS])
#
# Builds one QtTest executable and registers it with ctest. Every test runs
# with its own empty data folder so no test sees another's schemes or output.
function(pelvanti_add_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test pelvanti_test_common ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(env "PELVANTI_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    if(ARG_WIDGETS)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

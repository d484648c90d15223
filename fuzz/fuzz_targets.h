// The body of every harness, callable without libFuzzer: the harnesses wrap
// them in LLVMFuzzerTestOneInput, and the test suite replays the regression
// files through them (built with PELVANTI_FUZZ_NO_MAIN).
#pragma once

#include <cstddef>
#include <cstdint>

namespace FuzzTargets {

int xlsxSheet(const uint8_t *data, size_t size);
int xlsSheet(const uint8_t *data, size_t size);
int schemeSettings(const uint8_t *data, size_t size);
int schemeList(const uint8_t *data, size_t size);
int statisticsFile(const uint8_t *data, size_t size);
int departmentRecords(const uint8_t *data, size_t size);

} // namespace FuzzTargets

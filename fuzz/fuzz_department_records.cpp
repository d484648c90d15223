// The export's reading of the run's record files: a department statistics
// or attendance file split into person records by their labels.
#include "fuzz_targets.h"
#include "department_records.h"
#include "gbk_text.h"

#include <cstdint>

int FuzzTargets::departmentRecords(const uint8_t *data, size_t size)
{
    const QString text = Gbk::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)DepartmentRecords::split(text, DepartmentRecords::statisticsLabels());
    (void)DepartmentRecords::split(text, DepartmentRecords::attendanceLabels());
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::departmentRecords(data, size);
}
#endif

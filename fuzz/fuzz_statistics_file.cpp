// The statistics file (".vrdq"): the grid part, the trailer's offset and
// length, the detail block's cells. Besides not crashing: a file that reads
// must read back the same after it is written again.
#include "fuzz_targets.h"
#include "silent_feedback.h"
#include "statistics_file.h"

#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

int FuzzTargets::statisticsFile(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<StatisticsFileContents> contents = StatisticsFile::parse(bytes);
    if (contents) {
        const QByteArray again = StatisticsFile::compose(contents->table, contents->detailBlock);
        const std::optional<StatisticsFileContents> reread = StatisticsFile::parse(again);
        if (!reread || reread->detailBlock != contents->detailBlock || reread->details != contents->details ||
            reread->lastPersonRow != contents->lastPersonRow) {
            std::fprintf(stderr, "a statistics file that reads does not read back after writing\n");
            std::abort();
        }
    }
    SilentFeedback feedback;
    (void)StatisticsFile::read(Fuzz::memoryFilePath(data, size), feedback);
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::statisticsFile(data, size);
}
#endif

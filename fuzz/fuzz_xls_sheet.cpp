// The legacy .xls reader: libgsf for the compound file, then the BIFF8
// record stream, and the check-in sheet's header check and row walk on top.
//
// An input starting with the compound-file signature is taken as a whole
// file. Any other input is a Workbook record stream that the harness wraps in
// a compound file itself, so that mutations reach the records directly.
#include "fuzz_targets.h"
#include "fuzz_support.h"

int FuzzTargets::xlsSheet(const uint8_t *data, size_t size)
{
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.startsWith(signature)) {
        Fuzz::readWholeSheet(Fuzz::memoryFilePath(data, size));
        return 0;
    }
    if (input.isEmpty())
        return 0;
    const QByteArray file = Fuzz::compoundFileWithWorkbook(QByteArray(input.constData(), input.size()));
    if (file.isEmpty())
        return 0;
    Fuzz::readWholeSheet(Fuzz::memoryFilePath(reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size())));
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::xlsSheet(data, size);
}
#endif

// The .xlsx reader: libzip for the package, expat for its parts, and the
// check-in sheet's header check and row walk on top.
//
// An input starting with "PK" is taken as a whole file, which exercises the
// zip layer. Any other input is a list of package parts (see fuzz_support.h)
// that the harness zips itself, uncompressed: mutations then land in the XML
// rather than in compressed data whose checksum rejects them at once.
#include "fuzz_targets.h"
#include "fuzz_support.h"

int FuzzTargets::xlsxSheet(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.startsWith("PK")) {
        Fuzz::readWholeSheet(Fuzz::memoryFilePath(data, size));
        return 0;
    }
    const QList<Fuzz::Part> parts = Fuzz::splitParts(input);
    if (parts.isEmpty())
        return 0;
    const QByteArray zip = Fuzz::storedZip(parts);
    if (zip.isEmpty())
        return 0;
    Fuzz::readWholeSheet(Fuzz::memoryFilePath(reinterpret_cast<const uint8_t *>(zip.constData()), size_t(zip.size())));
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::xlsxSheet(data, size);
}
#endif

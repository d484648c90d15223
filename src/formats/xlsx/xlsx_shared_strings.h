// The shared string table, and the escapes ("_xHHHH_") the package uses for
// characters XML cannot carry, in shared and inline strings alike.
#pragma once

#include "xlsx_package.h"

#include <QString>

#include <string>
#include <vector>

namespace Xlsx {

// Text in the package escapes characters XML cannot carry as "_xHHHH_".
QString decodeEscapes(QString text);

// The shared string table. Large sheets have tens of thousands of strings,
// so it goes through the tag scanner. false when it cannot be read or is
// damaged.
bool readSharedStrings(const Package &package, const std::string &part, std::vector<QString> &strings);

} // namespace Xlsx

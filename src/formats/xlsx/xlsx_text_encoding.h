// Parts written in an encoding other than UTF-8: the scanners read UTF-8
// only, so a part in UTF-16 (either byte order) or Latin-1 is converted
// whole before it is read. Of the single-byte encodings expat knows, only
// Latin-1 differs from UTF-8.
#pragma once

#include <cstddef>
#include <memory>

namespace Xlsx {

// Whether the text that starts a part (its first block) says the part is
// in UTF-16 or Latin-1.
bool needsConversion(const char *text, size_t size);

// Converts the whole part in `text` (`size` bytes) to UTF-8 in place.
// Returns the encoding expat must then assume in place of the declared one,
// or nullptr when the text stays as it is; `text` is null when memory ran
// out.
const char *convertToUtf8(std::unique_ptr<char[]> &text, size_t &size);

} // namespace Xlsx

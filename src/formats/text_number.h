// The integer value of a short text, the one conversion for the settings
// fields and the date and time parts of check-in rows: surrounding white
// space, an optional sign, decimal digits; anything else gives 0.
#pragma once

#include <QStringView>

namespace TextNumber {

// 0 for text that is not a number or whose value lies outside int.
int toInt(QStringView text);

} // namespace TextNumber

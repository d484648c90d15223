// The run's form of a person's name, as the summary table, the approvals and
// the search compare names: names of up to 4 GBK bytes become their first
// character, two spaces and their last character ("张三" → "张  三").
#pragma once

#include <QString>

QString formatPersonName(const QString &name);

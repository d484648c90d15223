// Where the tests find their fixtures.
#pragma once

#include <QString>

inline QString testDataPath(const QString &name)
{
    return qEnvironmentVariable("PELVANTI_TEST_DATA") + QLatin1Char('/') + name;
}

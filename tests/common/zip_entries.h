// Reads every entry of a zip package (an .xlsx) for comparisons in tests.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Every entry of the package by name; empty when it cannot be opened.
QHash<QString, QByteArray> zipEntries(const QString &path);

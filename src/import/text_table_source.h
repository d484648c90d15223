// Reads a delimited text table (.csv, .txt) as a worksheet: UTF-8, UTF-16 with
// its byte order mark, or GB18030; fields split by comma, tab or semicolon,
// whichever the file uses, with quoted fields as spreadsheets write them.
#pragma once

#include "table_rows_source.h"

#include <QList>
#include <QString>
#include <QStringList>

class TextTableSource : public TableRowsSource
{
public:
    bool open(QByteArray fileData) override;

    // The file's text: by its byte order mark, else UTF-8 when it is valid
    // UTF-8, else GB18030.
    static QString decode(const QByteArray &data);
    // Whether the start of the bytes can be text at all: no NUL bytes
    // (but for UTF-16 with its byte order mark), few control characters.
    static bool looksLikeText(const QByteArray &data);
    // The delimiter most lines agree on.
    static QChar delimiter(const QString &text);
    static QList<QStringList> parse(const QString &text, QChar delimiter);
};

// Reads a delimited text table (.csv, .txt) as a worksheet: UTF-8, UTF-16 with
// its byte order mark, or GB18030; fields split by comma, tab or semicolon,
// whichever the file uses, with quoted fields as spreadsheets write them.
#pragma once

#include "sheet_source.h"

#include <QList>
#include <QString>
#include <QStringList>

class TextTableSource : public SheetSource
{
public:
    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return int(m_rows.size()); }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return false; }

    // The file's text: by its byte order mark, else UTF-8 when it is valid
    // UTF-8, else GB18030.
    static QString decode(const QByteArray &data);
    // The delimiter most lines agree on.
    static QChar delimiter(const QString &text);
    static QList<QStringList> parse(const QString &text, QChar delimiter);

private:
    QList<QStringList> m_rows;
    int m_next = 0;
};

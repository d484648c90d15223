// Reads the rows of the HTML tables that some attendance programs save under a
// spreadsheet's name (.xls): every <tr> of every table in file order is one
// worksheet row, <td>/<th> its cells (colspan kept), a link in a cell its
// hyperlink.
#pragma once

#include "sheet_source.h"

#include <QList>
#include <QString>
#include <QStringList>

class HtmlTableSource : public SheetSource
{
public:
    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return int(m_rows.size()); }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return false; }

    // Whether the bytes are an HTML document holding a table.
    static bool looksLikeHtml(const QByteArray &data);

private:
    QList<QStringList> m_rows;
    int m_next = 0;
};

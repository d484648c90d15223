// Reads the rows of the HTML tables that some attendance programs save under a
// spreadsheet's name (.xls): every <tr> of every table in file order is one
// worksheet row, <td>/<th> its cells (colspan kept), a link in a cell its
// hyperlink.
#pragma once

#include "table_rows_source.h"

#include <QList>
#include <QString>
#include <QStringList>

class HtmlTableSource : public TableRowsSource
{
public:
    bool open(QByteArray fileData) override;

    // Whether a file's decoded start is an HTML document holding a table.
    static bool looksLikeHtml(QStringView head);
};

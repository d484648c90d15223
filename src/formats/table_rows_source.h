// The worksheet face of the readers that take the whole file into rows of
// texts at once (text tables, HTML tables, terminal logs): the rows are
// handed out in order, the wanted columns current.
#pragma once

#include "sheet_source.h"

#include <QList>
#include <QStringList>

class TableRowsSource : public SheetSource
{
public:
    int usedRowCount() const override { return int(m_rows.size()); }
    bool damaged() const override { return false; }

    bool readRow(SheetRow &row) override
    {
        if (m_next >= m_rows.size())
            return false;
        // Each row is handed out once: its texts are moved out.
        QStringList &fields = m_rows[m_next];
        row.index = m_next++;
        // The wanted columns only, as every reader does.
        for (quint32 left = m_wantedColumns & ((1u << kSheetColumnLimit) - 1); left; left &= left - 1) {
            const int c = qCountTrailingZeroBits(left);
            row.texts[c] = c < fields.size() ? std::move(fields[c]) : QString();
        }
        return true;
    }

protected:
    QList<QStringList> m_rows;
    int m_next = 0;
};

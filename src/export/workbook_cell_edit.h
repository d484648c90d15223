// Changes single cells of an existing .xlsx workbook in place: the sheet's
// XML part is edited as text around the one cell, every other part of the
// package (other sheets, styles, formulas, shared strings) is copied as it
// is. Formula cells that depend on the changed cell get their stored values
// worked out again (sheet_formulas.h), or lose them where a formula cannot be
// worked out, and the workbook asks viewers to recalculate on load. Used for
// corrections typed into a reopened statistics file, which go into the pay
// workbook exported with it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class WorkbookCellEditor
{
public:
    // Reads the package's workbook, sheet list and shared strings. false
    // when the file is not a workbook this editor can read.
    bool open(const QString &path);

    QString path() const { return m_path; }
    QStringList sheetNames() const;

    // The text of a cell ("A1"), as a viewer would show a text or a number;
    // empty for an empty or missing cell.
    QString cellText(int sheet, const QString &reference);
    // The formula of a cell without its "=", empty when it has none.
    QString cellFormula(int sheet, const QString &reference);

    // Walks column A from row 3 down to the first empty cell and returns the
    // row of the `occurrence`-th (0-based) cell equal to `name`, or nothing.
    std::optional<int> findRow(int sheet, const QString &name, int occurrence = 0);

    // Puts `text` into one cell, keeping its style: a plain decimal as a
    // number, other text as an inline string, empty text as an empty cell.
    // Then every formula cell of the sheet that reads the cell, directly or
    // through other formulas, stores its new value; one whose value cannot
    // be worked out stores none, and so do formulas that cannot be read at
    // all in the cell's row and in the total row below it ("合  计" in column
    // A), which may well read it. false when the sheet has no such row.
    bool setCell(int sheet, const QString &column, int row, const QString &text);

    bool isModified() const { return !m_changedParts.isEmpty(); }

    // Writes the package with the changed parts to `target` (a new file or
    // the opened one): built in `temporaryCopy`, then renamed over `target`
    // in one step. Saving over the opened file makes the changes its own.
    bool saveAs(const QString &target, const QString &temporaryCopy);

public:
    // One cell or row of a sheet part as parsed, with its place in the XML.
    struct Cell
    {
        int row = 0;
        int column = 0; // 1-based
        qsizetype start = 0;
        qsizetype end = 0; // one past the element's last byte
        QByteArray style;  // the raw s attribute, if any
        QString type;      // the t attribute: s, str, inlineStr, b, e, n or none
        QString text;
        QString formula;
        bool hasFormula = false; // an <f> element, perhaps without text (shared)
        QString formulaType;     // the t attribute of <f>: shared, array, ...
        bool hasValue = false;   // a <v> element
        qsizetype startTagLength = 0;
        qsizetype closeStart = -1; // where </c> begins; -1 for <c .../>
        qsizetype formulaEnd = 0;  // one past </f>
        qsizetype valueStart = 0;  // the <v> element
        qsizetype valueEnd = 0;
    };
    struct Row
    {
        int row = 0;
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype startTagLength = 0;
        bool empty = false; // written as <row .../>
        QList<Cell> cells;
    };

    // Every row and cell of a sheet (tests compare sheets with these).
    QList<Row> rows(int sheet);

private:
    struct Sheet
    {
        QString name;
        QString part;
    };

    std::optional<QByteArray> sheetXml(int sheet);
    QList<Row> parseRows(const QByteArray &xml) const;
    // The sheet part with the stored values of the formulas that depend on
    // cell (column, row) brought up to date.
    QByteArray withFormulaValues(const QByteArray &xml, int column, int row) const;
    // Sets the workbook's recalculate-on-load mark if it is not set.
    void markForRecalculation();
    std::optional<Cell> findCell(int sheet, const QString &reference);

    QString m_path;
    QString m_workbookPart;
    QList<Sheet> m_sheets;
    QStringList m_sharedStrings;
    QHash<QString, QByteArray> m_parts;        // parts read so far
    QHash<QString, QByteArray> m_changedParts; // parts to write back
};

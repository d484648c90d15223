// Values of the formulas a pay workbook holds, worked out the way a
// spreadsheet works them out, so the workbook can store them for viewers that
// show stored values. The export and the in-place correction of a workbook
// both use it, so what one stores the other stores too.
//
// Only the part of the formula language the pay workbook uses is known:
// numbers, references to cells of the same sheet, + - * /, comparisons,
// parentheses, IF and SUM. A formula using anything else cannot be worked
// out; the caller then stores no value rather than a wrong one.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

struct CellRange
{
    int firstColumn = 0; // 1-based
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;

    bool contains(int column, int row) const
    {
        return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
    }
};

class Formula
{
public:
    // A formula text, with or without its leading "="; nothing when it uses
    // more than this reader knows.
    static std::optional<Formula> parse(const QString &text);

    // Every cell and range the formula reads.
    const QList<CellRange> &references() const { return m_references; }
    bool refersTo(int column, int row) const;

private:
    friend class FormulaSheet;
    friend class FormulaParser;
    enum class Op { Number, Cell, Range, Negate, Add, Subtract, Multiply, Divide, Compare, If, Sum };
    struct Node
    {
        Op op = Op::Number;
        double number = 0;
        CellRange range;    // Cell: first column and row
        QString comparison; // "=", "<>", "<", "<=", ">", ">="
        std::vector<int> operands;
    };
    std::vector<Node> m_nodes;
    int m_root = -1;
    QList<CellRange> m_references;
};

// The cells of one sheet as far as the formulas need them: numbers, texts,
// values this code cannot know, and formulas worked out on demand.
class FormulaSheet
{
public:
    void setNumber(int column, int row, double value);
    // A text: SUM leaves it out, arithmetic on it is an error.
    void setText(int column, int row);
    // An error value, a truth value or anything else not known as a number.
    void setUnknown(int column, int row);
    // A formula (with or without "="); one that cannot be read is unknown.
    void setFormula(int column, int row, const QString &formula);

    // The number a cell holds or its formula computes; nothing for text,
    // errors and what cannot be worked out. An empty cell is 0.
    std::optional<double> value(int column, int row);

private:
    enum class Kind { Empty, Number, Text, Bool, Unknown };
    struct Value
    {
        Kind kind = Kind::Empty;
        double number = 0;
    };
    struct Entry
    {
        Value value;
        std::optional<Formula> formula;
        enum { Plain, Pending, Working, Done } state = Plain;
    };

    static quint64 key(int column, int row) { return (quint64(quint32(column)) << 32) | quint32(row); }
    Value cell(int column, int row);
    Value evaluate(const Formula &formula, int node);

    QHash<quint64, Entry> m_cells;
};

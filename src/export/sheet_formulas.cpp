/*
 * Parses spreadsheet formula text into a tree and works out the value a spreadsheet would show for
 * each formula cell, so the stored values agree with it. FormulaParser builds a Formula: a flat
 * vector of nodes whose operands are indexes of other nodes, the root index, and each cell or
 * range the text names. FormulaSheet holds cells keyed by column and row. A formula cell is worked
 * out on its first read, marked Working meanwhile so that a circular reference reads as unknown,
 * then kept as Done. Sums and differences go through add(), so operands that cancel up to rounding
 * noise give exactly 0.
 */
#include "sheet_formulas.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest column and row a reference may name; cellReference rejects anything beyond them.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
// Spreadsheets treat two numbers that agree to within about 2^-48 of their
// size as equal, so a sum of operands that cancel up to rounding noise is
// exactly 0 there; the stored values follow them.
const double kNoise = std::ldexp(1.0, -48);

// A zero on either side equals only an exact zero, since the tolerance scales with both sizes. An
// overflowing difference fails isfinite. Example: 1 and 1 + 2^-52 differ by 2^-52, below 2^-48, so
// they count as equal.
bool nearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    if (a == 0 || b == 0)
        return false;
    const double difference = std::fabs(a - b);
    return std::isfinite(difference) && difference < std::fabs(a) * kNoise &&
           difference < std::fabs(b) * kNoise;
}

// Only operands of opposite sign can cancel. Example: 0.3 + -(0.1 + 0.2) would leave about
// 5.6e-17, which is below 0.3 × 2^-48 (about 1.1e-15), so the sum is exactly 0.
double add(double a, double b)
{
    if (((a < 0 && b > 0) || (a > 0 && b < 0)) && nearlyEqual(a, -b))
        return 0;
    return a + b;
}

} // namespace

// --- reading ----------------------------------------------------------------

// Recursive descent over the formula text; precedence as in spreadsheets:
// comparison, then + -, then * /, then a sign.
class FormulaParser
{
public:
    explicit FormulaParser(const QString &text)
        : m_text(text)
    {
    }

    // The whole text must be used up: "=1+2)" leaves ")" behind and fails, as does any text with
    // characters the grammar does not know.
    std::optional<Formula> run()
    {
        if (m_text.startsWith(QLatin1Char('=')))
            m_at = 1;
        const int root = comparison();
        if (root < 0 || m_at != m_text.size())
            return std::nullopt;
        m_formula.m_root = root;
        return std::move(m_formula);
    }

private:
    using Op = Formula::Op;

    // Past the end this gives a null QChar, which matches no operator or digit, so every scanning
    // loop stops there.
    QChar peek(int ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text.at(m_at + ahead) : QChar();
    }

    // Operands are always nodes created earlier, and the new node's index is what the callers pass
    // up as their result; -1 stands for failure throughout.
    int node(Op op, std::vector<int> operands = {})
    {
        Formula::Node n;
        n.op = op;
        n.operands = std::move(operands);
        m_formula.m_nodes.push_back(std::move(n));
        return int(m_formula.m_nodes.size()) - 1;
    }

    int comparison()
    {
        int left = additive();
        while (left >= 0) {
            QString op;
            // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
            // Chains are left-associative: "1<2<3" compares the truth value of 1<2 with 3.
            for (const char *candidate : {"<>", "<=", ">=", "<", ">", "="}) {
                if (m_text.mid(m_at).startsWith(QLatin1String(candidate))) {
                    op = QLatin1String(candidate);
                    break;
                }
            }
            if (op.isEmpty())
                break;
            m_at += int(op.size());
            const int right = additive();
            if (right < 0)
                return -1;
            left = node(Op::Compare, {left, right});
            m_formula.m_nodes[size_t(left)].comparison = op;
        }
        return left;
    }

    int additive()
    {
        int left = multiplicative();
        while (left >= 0 && (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))) {
            const Op op = peek() == QLatin1Char('+') ? Op::Add : Op::Subtract;
            ++m_at;
            const int right = multiplicative();
            // A failed right operand makes left -1, which ends the loop and carries the failure
            // upward.
            left = right < 0 ? -1 : node(op, {left, right});
        }
        return left;
    }

    int multiplicative()
    {
        int left = unary();
        while (left >= 0 && (peek() == QLatin1Char('*') || peek() == QLatin1Char('/'))) {
            const Op op = peek() == QLatin1Char('*') ? Op::Multiply : Op::Divide;
            ++m_at;
            const int right = unary();
            left = right < 0 ? -1 : node(op, {left, right});
        }
        return left;
    }

    // Signs bind tighter than * and /, so "-2*3" is (-2)*3. Repeated signs nest ("--2" is two
    // negations), and a "+" sign is simply dropped.
    int unary()
    {
        if (peek() == QLatin1Char('-')) {
            ++m_at;
            const int operand = unary();
            return operand < 0 ? -1 : node(Op::Negate, {operand});
        }
        if (peek() == QLatin1Char('+')) {
            ++m_at;
            return unary();
        }
        return primary(false);
    }

    // rangeAllowed is true only when sumArgument calls this, so "A1:B2" parses only as a SUM
    // argument.
    int primary(bool rangeAllowed)
    {
        const QChar c = peek();
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        if (c == QLatin1Char('(')) {
            ++m_at;
            const int inner = comparison();
            if (inner < 0 || peek() != QLatin1Char(')'))
                return -1;
            ++m_at;
            return inner;
        }
        // A name: a function when "(" follows, else a cell reference.
        const int start = m_at;
        // Names take only uppercase letters, digits and "$", so a lowercase name ends the scan
        // empty and fails.
        while (m_at < m_text.size() && ((peek() >= QLatin1Char('A') && peek() <= QLatin1Char('Z')) ||
                                        peek().isDigit() || peek() == QLatin1Char('$')))
            ++m_at;
        const QString name = m_text.mid(start, m_at - start);
        if (name.isEmpty())
            return -1;
        if (peek() == QLatin1Char('('))
            return function(name);
        // A name that is neither a known function nor a valid reference fails the whole parse.
        const std::optional<std::pair<int, int>> first = cellReference(name);
        if (!first)
            return -1;
        CellRange range{first->first, first->second, first->first, first->second};
        Op op = Op::Cell;
        if (rangeAllowed && peek() == QLatin1Char(':')) {
            ++m_at;
            const int lastStart = m_at;
            while (m_at < m_text.size() && ((peek() >= QLatin1Char('A') && peek() <= QLatin1Char('Z')) ||
                                            peek().isDigit() || peek() == QLatin1Char('$')))
                ++m_at;
            const std::optional<std::pair<int, int>> last =
                cellReference(m_text.mid(lastStart, m_at - lastStart));
            if (!last)
                return -1;
            // The range is turned so that its first corner is top left: "C5:A2" covers columns 1
            // to 3 and rows 2 to 5.
            range = {std::min(first->first, last->first), std::min(first->second, last->second),
                     std::max(first->first, last->first), std::max(first->second, last->second)};
            op = Op::Range;
        }
        const int n = node(op);
        m_formula.m_nodes[size_t(n)].range = range;
        // Every reference, including each range, is recorded here for refersTo.
        m_formula.m_references.append(range);
        return n;
    }

    // Only IF and SUM are known. IF needs two or three arguments. SUM needs at least one, so
    // "SUM()" fails.
    int function(const QString &name)
    {
        const bool isIf = name == QLatin1String("IF");
        if (!isIf && name != QLatin1String("SUM"))
            return -1;
        ++m_at; // "("
        std::vector<int> arguments;
        if (peek() != QLatin1Char(')')) {
            while (true) {
                // SUM takes ranges; a range anywhere else is not known here.
                const int argument = isIf ? comparison() : sumArgument();
                if (argument < 0)
                    return -1;
                arguments.push_back(argument);
                if (peek() != QLatin1Char(','))
                    break;
                ++m_at;
            }
        }
        if (peek() != QLatin1Char(')'))
            return -1;
        ++m_at;
        if (isIf && (arguments.size() < 2 || arguments.size() > 3))
            return -1;
        if (arguments.empty())
            return -1;
        return node(isIf ? Op::If : Op::Sum, std::move(arguments));
    }

    // It first tries to read a reference. The reference is kept only when "," or ")" comes next.
    // Otherwise the position is rewound and the nodes and references added by the attempt are
    // dropped, so the failed try leaves nothing in m_references. Example: in "SUM(A1*2)" the "*"
    // after A1 forces the rewind, and A1*2 is read as an expression.
    int sumArgument()
    {
        // A lone reference or range; anything else is an expression.
        const int start = m_at;
        const size_t nodes = m_formula.m_nodes.size();
        const qsizetype references = m_formula.m_references.size();
        const int reference = primary(true);
        if (reference >= 0 && (peek() == QLatin1Char(',') || peek() == QLatin1Char(')')) &&
            (m_formula.m_nodes[size_t(reference)].op == Op::Cell ||
             m_formula.m_nodes[size_t(reference)].op == Op::Range))
            return reference;
        m_at = start;
        m_formula.m_nodes.resize(nodes);
        m_formula.m_references.resize(references);
        return comparison();
    }

    // This reads digits, an optional fraction, then an exponent only with an uppercase E and at
    // least one digit. "1E" leaves the E unread, so run() fails. A lone "." fails the conversion.
    int number()
    {
        const int start = m_at;
        while (peek().isDigit())
            ++m_at;
        if (peek() == QLatin1Char('.')) {
            ++m_at;
            while (peek().isDigit())
                ++m_at;
        }
        if (peek() == QLatin1Char('E') &&
            (peek(1).isDigit() ||
             ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
            // Steps over the E and its sign or first digit.
            m_at += 2;
            while (peek().isDigit())
                ++m_at;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_at - start).toDouble(&ok);
        // Values that are not finite are refused, so a literal too large for a double fails the
        // parse.
        if (!ok || !std::isfinite(value))
            return -1;
        const int n = node(Op::Number);
        m_formula.m_nodes[size_t(n)].number = value;
        return n;
    }

    // "B12", "$B$12" -> column 2, row 12.
    static std::optional<std::pair<int, int>> cellReference(const QString &text)
    {
        int i = 0;
        if (i < text.size() && text.at(i) == QLatin1Char('$'))
            ++i;
        int column = 0;
        int letters = 0;
        while (i < text.size() && text.at(i) >= QLatin1Char('A') && text.at(i) <= QLatin1Char('Z') &&
               letters < 4) {
            column = column * 26 + (text.at(i).unicode() - 'A' + 1);
            ++i;
            ++letters;
        }
        if (letters == 0 || letters > 3)
            return std::nullopt;
        if (i < text.size() && text.at(i) == QLatin1Char('$'))
            ++i;
        const QString digits = text.mid(i);
        bool ok = false;
        const int row = digits.toInt(&ok);
        // The first-character test and the loop below allow only digits, so a sign or a space in
        // the row text fails. A "$" in the wrong place, as in "B1$2", fails as well.
        if (digits.isEmpty() || !ok || !digits.at(0).isDigit() || row < 1 || row > kMaxRows ||
            column > kMaxColumns)
            return std::nullopt;
        for (QChar d : digits) {
            if (!d.isDigit())
                return std::nullopt;
        }
        return std::make_pair(column, row);
    }

    // A reference to the caller's text, so the text must outlive the parser. parse() uses it only
    // within the call.
    const QString &m_text;
    int m_at = 0;
    Formula m_formula;
};

std::optional<Formula> Formula::parse(const QString &text)
{
    return FormulaParser(text).run();
}

// A cell inside a SUM range counts as referred to, though the formula never names it alone.
bool Formula::refersTo(int column, int row) const
{
    for (const CellRange &range : m_references) {
        if (range.contains(column, row))
            return true;
    }
    return false;
}

// --- working out ------------------------------------------------------------

void FormulaSheet::setNumber(int column, int row, double value)
{
    // insert replaces whatever the cell held before, a formula included.
    m_cells.insert(key(column, row), Entry{{Kind::Number, value}, std::nullopt});
}

void FormulaSheet::setText(int column, int row)
{
    m_cells.insert(key(column, row), Entry{{Kind::Text, 0}, std::nullopt});
}

void FormulaSheet::setUnknown(int column, int row)
{
    m_cells.insert(key(column, row), Entry{{Kind::Unknown, 0}, std::nullopt});
}

// Text that does not parse becomes a Plain cell whose value is unknown, so it is never evaluated.
// A parsed formula waits as Pending until its first read.
void FormulaSheet::setFormula(int column, int row, const QString &formula)
{
    Entry entry;
    entry.formula = Formula::parse(formula);
    entry.value.kind = Kind::Unknown;
    entry.state = entry.formula ? Entry::Pending : Entry::Plain;
    m_cells.insert(key(column, row), std::move(entry));
}

// Only numbers and empty cells give a value. Text, truth values and unknown values give nothing.
std::optional<double> FormulaSheet::value(int column, int row)
{
    const Value v = cell(column, row);
    if (v.kind == Kind::Number)
        return v.number;
    if (v.kind == Kind::Empty)
        return 0.0;
    return std::nullopt;
}

FormulaSheet::Value FormulaSheet::cell(int column, int row)
{
    const auto it = m_cells.find(key(column, row));
    if (it == m_cells.end())
        return {};
    if (it->state == Entry::Working)
        return {Kind::Unknown, 0}; // a circular reference
    if (it->state != Entry::Pending)
        return it->value;
    // Marking the cell before evaluating is what makes a cycle end. With A1 "=B1" and B1 "=A1",
    // reading A1 reaches A1 again while it is Working, so both end unknown.
    it->state = Entry::Working;
    const Formula formula = *it->formula; // the table may grow while working
    Value v = evaluate(formula, formula.m_root);
    // A formula that reads an empty cell shows 0.
    if (v.kind == Kind::Empty)
        v = {Kind::Number, 0};
    // The entry is looked up again rather than reached through the iterator taken before the
    // evaluation.
    Entry &entry = m_cells[key(column, row)];
    entry.value = v;
    entry.state = Entry::Done;
    return v;
}

FormulaSheet::Value FormulaSheet::evaluate(const Formula &formula, int index)
{
    const Formula::Node &n = formula.m_nodes[size_t(index)];
    const Value unknown{Kind::Unknown, 0};
    // An operand as a number: an empty cell is 0, a truth value 1 or 0, text
    // and unknown values make the whole result unknown.
    const auto numberOf = [&](int operand) -> std::optional<double> {
        const Value v = evaluate(formula, operand);
        switch (v.kind) {
        case Kind::Empty:
            return 0.0;
        case Kind::Number:
        case Kind::Bool:
            return v.number;
        default:
            return std::nullopt;
        }
    };
    // An infinite or NaN result, such as 1E308*10, becomes unknown.
    const auto result = [](double number) {
        return std::isfinite(number) ? Value{Kind::Number, number} : Value{Kind::Unknown, 0};
    };

    switch (n.op) {
    case Formula::Op::Number:
        return {Kind::Number, n.number};
    case Formula::Op::Cell:
        return cell(n.range.firstColumn, n.range.firstRow);
    case Formula::Op::Range:
        return unknown; // only SUM reads ranges
    case Formula::Op::Negate: {
        const std::optional<double> a = numberOf(n.operands[0]);
        return a ? result(-*a) : unknown;
    }
    case Formula::Op::Add:
    case Formula::Op::Subtract:
    case Formula::Op::Multiply:
    case Formula::Op::Divide: {
        const std::optional<double> a = numberOf(n.operands[0]);
        const std::optional<double> b = numberOf(n.operands[1]);
        if (!a || !b)
            return unknown;
        switch (n.op) {
        case Formula::Op::Add:
            return result(add(*a, *b));
        case Formula::Op::Subtract:
            // Subtraction adds the negated operand, so 0.3-(0.1+0.2) also gives exactly 0.
            return result(add(*a, -*b));
        case Formula::Op::Multiply:
            return result(*a * *b);
        default:
            // Dividing by zero gives unknown, which is what a spreadsheet shows as an error.
            return *b == 0 ? unknown : result(*a / *b);
        }
    }
    case Formula::Op::Compare: {
        const std::optional<double> a = numberOf(n.operands[0]);
        const std::optional<double> b = numberOf(n.operands[1]);
        if (!a || !b)
            return unknown;
        // Every comparison uses the same tolerance, so "<" is false and "<=" true for two values
        // that differ only by rounding noise.
        const bool equal = nearlyEqual(*a, *b);
        bool truth = false;
        if (n.comparison == QLatin1String("="))
            truth = equal;
        else if (n.comparison == QLatin1String("<>"))
            truth = !equal;
        else if (n.comparison == QLatin1String("<"))
            truth = !equal && *a < *b;
        else if (n.comparison == QLatin1String("<="))
            truth = equal || *a < *b;
        else if (n.comparison == QLatin1String(">"))
            truth = !equal && *a > *b;
        else
            truth = equal || *a > *b;
        return {Kind::Bool, truth ? 1.0 : 0.0};
    }
    // Only the branch that is chosen is evaluated, so an unknown value in the other branch does
    // not matter. An unknown condition makes the result unknown.
    case Formula::Op::If: {
        const std::optional<double> condition = numberOf(n.operands[0]);
        if (!condition)
            return unknown;
        if (*condition != 0)
            return evaluate(formula, n.operands[1]);
        if (n.operands.size() < 3)
            return {Kind::Bool, 0}; // FALSE
        return evaluate(formula, n.operands[2]);
    }
    // A reference argument visits only the cells that have been set, found by scanning the whole
    // table. Each key keeps the column in its high 32 bits and the row in its low 32 bits.
    case Formula::Op::Sum: {
        double sum = 0;
        for (const int operand : n.operands) {
            const Formula::Node &argument = formula.m_nodes[size_t(operand)];
            if (argument.op == Formula::Op::Cell || argument.op == Formula::Op::Range) {
                // Numbers in the cells count; text, truth values and empty
                // cells are left out.
                QList<std::pair<int, int>> cells;
                for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
                    const int column = int(it.key() >> 32);
                    const int row = int(it.key() & 0xffffffffu);
                    if (argument.range.contains(column, row))
                        cells.append({row, column});
                }
                // In sheet order, as a spreadsheet adds them.
                std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
                    return a.second != b.second ? a.second < b.second : a.first < b.first;
                });
                for (const auto &[row, column] : cells) {
                    const Value v = cell(column, row);
                    // A single unknown cell makes the whole sum unknown. A truth value written as
                    // an expression argument, such as SUM(A1>0), still counts as 1 through
                    // numberOf.
                    if (v.kind == Kind::Unknown)
                        return unknown;
                    if (v.kind == Kind::Number)
                        sum = add(sum, v.number);
                }
            } else {
                const std::optional<double> a = numberOf(operand);
                if (!a)
                    return unknown;
                sum = add(sum, *a);
            }
        }
        return result(sum);
    }
    }
    // Reached only for an operation the switch above does not list.
    return unknown;
}

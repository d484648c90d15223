/*
 * Edits cells of an existing .xlsx package in place by splicing the byte text of its sheet parts
 * instead of rebuilding them. open() reads the workbook part, the sheet list, the shared strings
 * and every sheet part into memory. The read methods parse a sheet's current bytes (its changed
 * copy first) into rows and cells that carry byte offsets, and setCell() splices a new cell into
 * those bytes. After each edit the stored values of dependent formulas are worked out again, and
 * the workbook is flagged for full recalculation. saveAs() then writes only the changed parts into
 * a copy of the original file.
 */
#include "workbook_cell_edit.h"

#include "sheet_formulas.h"
#include "workbook_package.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <expat.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// In namespace mode expat passes names as "uri|local". The text after the last bar is the local
// name, and a name without a bar is returned whole.
QString localName(const XML_Char *name)
{
    const QString full = QString::fromUtf8(name);
    const qsizetype bar = full.lastIndexOf(QLatin1Char('|'));
    return bar < 0 ? full : full.mid(bar + 1);
}

// Tells a namespaced attribute such as r:id apart from a plain attribute with the same local name.
bool hasNamespace(const XML_Char *name)
{
    return QString::fromUtf8(name).contains(QLatin1Char('|'));
}

// A namespace-aware expat run over a whole document with callbacks for
// element starts and ends (local names) and character data.
struct XmlWalk
{
    std::function<void(const QString &, const XML_Char **, qsizetype, qsizetype)> start; // name, attrs, offset, tag length
    std::function<void(const QString &, qsizetype, qsizetype)> end;                     // name, offset, tag length
    std::function<void(const QString &)> text;
    // Stored so the static callbacks can ask for the byte offset and length of the tag being
    // handled. It is set only while run() is going.
    XML_Parser parser = nullptr;

    // Parses the whole buffer in one call. The offsets passed to the callbacks are byte positions
    // in this same buffer, which is what lets callers splice the original bytes. For an
    // empty-element tag the end callback gets a byte count of 0, and callers use that to tell <x/>
    // from <x></x>.
    bool run(const QByteArray &xml)
    {
        parser = XML_ParserCreateNS(nullptr, '|');
        if (!parser)
            return false;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(
            parser,
            [](void *data, const XML_Char *name, const XML_Char **attrs) {
                auto *walk = static_cast<XmlWalk *>(data);
                if (walk->start)
                    walk->start(localName(name), attrs, qsizetype(XML_GetCurrentByteIndex(walk->parser)),
                                qsizetype(XML_GetCurrentByteCount(walk->parser)));
            },
            [](void *data, const XML_Char *name) {
                auto *walk = static_cast<XmlWalk *>(data);
                if (walk->end)
                    walk->end(localName(name), qsizetype(XML_GetCurrentByteIndex(walk->parser)),
                              qsizetype(XML_GetCurrentByteCount(walk->parser)));
            });
        XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *s, int len) {
            auto *walk = static_cast<XmlWalk *>(data);
            if (walk->text)
                walk->text(QString::fromUtf8(s, len));
        });
        // isFinal is 1 because the buffer holds the complete document.
        const bool ok = XML_Parse(parser, xml.constData(), int(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        parser = nullptr;
        return ok;
    }
};

// attrs is expat's null-terminated array of name/value pairs. With namespaced set,
// attribute(attrs, "id", true) finds r:id but not a plain id, and the plain lookup skips
// namespaced ones.
QString attribute(const XML_Char **attrs, const char *local, bool namespaced = false)
{
    for (int i = 0; attrs[i]; i += 2) {
        if (localName(attrs[i]) == QLatin1String(local) && hasNamespace(attrs[i]) == namespaced)
            return QString::fromUtf8(attrs[i + 1]);
    }
    return QString();
}

// Text as XML character data: markup characters escaped, characters XML
// does not allow at all (control characters) left out.
QByteArray escaped(const QString &text)
{
    QString kept;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            kept += c;
    }
    // toHtmlEscaped also escapes double quotes, so the result can also go inside an attribute
    // value, as the style value does.
    return kept.toHtmlEscaped().toUtf8();
}

// The qualified-name prefix ("x:") of the element whose start tag begins at `start`.
QByteArray prefixOf(const QByteArray &xml, qsizetype start)
{
    // Scans from just after '<' to the first space, '>', '/' or line break. For example, "<x:row
    // r=\"3\">" gives "x:" and "<row>" gives an empty prefix, so new elements get the same prefix
    // as their neighbours.
    qsizetype i = start + 1;
    while (i < xml.size() && xml.at(i) != ' ' && xml.at(i) != '>' && xml.at(i) != '/' && xml.at(i) != '\t'
           && xml.at(i) != '\r' && xml.at(i) != '\n')
        ++i;
    const QByteArray qname = xml.mid(start + 1, i - start - 1);
    const qsizetype colon = qname.indexOf(':');
    return colon < 0 ? QByteArray() : qname.left(colon + 1);
}

} // namespace

// All parsed state is cleared first, so a failed open leaves nothing loaded. The root relationship
// ending in /officeDocument leads to the workbook part, and each <sheet> r:id maps through the
// workbook's relationships to its sheet part. Open fails when a sheet has no target, when there
// are no sheets, or when a shared-strings part or a sheet part cannot be read.
bool WorkbookCellEditor::open(const QString &path)
{
    m_path = path;
    m_workbookPart.clear();
    m_sheets.clear();
    m_sharedStrings.clear();
    m_parts.clear();
    m_changedParts.clear();

    WorkbookPackage package;
    if (!package.open(path))
        return false;
    const auto rootRels = package.relationships(QString());
    if (!rootRels)
        return false;
    QString workbookPart;
    for (const WorkbookPackage::Relationship &rel : *rootRels) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    }
    const std::optional<QByteArray> workbook = workbookPart.isEmpty() ? std::nullopt : package.part(workbookPart);
    if (!workbook)
        return false;
    m_workbookPart = workbookPart;
    // The workbook part is kept so that markForRecalculation can edit it later.
    m_parts.insert(workbookPart, *workbook);
    const auto workbookRels = package.relationships(workbookPart);
    if (!workbookRels)
        return false;
    const QHash<QString, WorkbookPackage::Relationship> &rels = *workbookRels;

    XmlWalk walk;
    bool ok = true;
    walk.start = [&](const QString &name, const XML_Char **attrs, qsizetype, qsizetype) {
        if (name != QLatin1String("sheet"))
            return;
        const WorkbookPackage::Relationship rel = rels.value(attribute(attrs, "id", true));
        if (rel.target.isEmpty())
            ok = false;
        // A sheet with an unknown id is still appended, but ok then makes open fail after the
        // walk.
        m_sheets.append({attribute(attrs, "name"), rel.target});
    };
    if (!walk.run(*workbook) || !ok || m_sheets.isEmpty())
        return false;

    for (const WorkbookPackage::Relationship &rel : rels) {
        if (!rel.type.endsWith(QLatin1String("/sharedStrings")))
            continue;
        const std::optional<QByteArray> shared = package.part(rel.target);
        if (!shared)
            return false;
        // Text of every <si>, rich runs joined, phonetic hints left out.
        XmlWalk strings;
        QString current;
        // Depth inside <rPh>, so the <t> text of phonetic runs is skipped. Each <si> appends one
        // entry in document order, so a cell's shared-string index finds its text.
        int phonetic = 0;
        bool inText = false;
        strings.start = [&](const QString &name, const XML_Char **, qsizetype, qsizetype) {
            if (name == QLatin1String("si"))
                current.clear();
            else if (name == QLatin1String("rPh"))
                ++phonetic;
            else if (name == QLatin1String("t"))
                inText = phonetic == 0;
        };
        strings.end = [&](const QString &name, qsizetype, qsizetype) {
            if (name == QLatin1String("si"))
                m_sharedStrings.append(current);
            else if (name == QLatin1String("rPh"))
                --phonetic;
            else if (name == QLatin1String("t"))
                inText = false;
        };
        strings.text = [&](const QString &text) {
            if (inText)
                current += text;
        };
        if (!strings.run(*shared))
            return false;
    }
    // Every sheet part must be there and readable now; edits later work on
    // these copies.
    for (const Sheet &sheet : std::as_const(m_sheets)) {
        const std::optional<QByteArray> xml = package.part(sheet.part);
        if (!xml)
            return false;
        m_parts.insert(sheet.part, *xml);
    }
    return true;
}

QStringList WorkbookCellEditor::sheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : m_sheets)
        names.append(sheet.name);
    return names;
}

// A sheet already edited in this session is read from its changed copy, so successive edits build
// on each other. An index out of range gives nothing.
std::optional<QByteArray> WorkbookCellEditor::sheetXml(int sheet)
{
    if (sheet < 0 || sheet >= m_sheets.size())
        return std::nullopt;
    const QString &part = m_sheets.at(sheet).part;
    if (m_changedParts.contains(part))
        return m_changedParts.value(part);
    if (m_parts.contains(part))
        return m_parts.value(part);
    return std::nullopt;
}

// Walks the sheet XML once. For each <row> and <c> it records the number, the text and formula
// held, and the byte offsets of the tags, of <v> and of <f>. setCell and withValue splice exactly
// these byte ranges. A parse error gives an empty list.
QList<WorkbookCellEditor::Row> WorkbookCellEditor::parseRows(const QByteArray &xml) const
{
    QList<Row> rows;
    Cell cell;
    QString type;
    QString value;
    bool inCell = false;
    bool collect = false;
    bool collectFormula = false;
    QString formula;
    int phonetic = 0;
    int lastColumn = 0;
    XmlWalk walk;
    walk.start = [&](const QString &name, const XML_Char **attrs, qsizetype offset, qsizetype length) {
        if (name == QLatin1String("row")) {
            Row row;
            const QString r = attribute(attrs, "r");
            // A row without r takes the number after the previous row. For example, rows r="5"
            // then one with no r give 6, and a first row with no r is 1.
            row.row = r.isEmpty() ? (rows.isEmpty() ? 1 : rows.constLast().row + 1) : r.toInt();
            row.start = offset;
            row.startTagLength = length;
            rows.append(row);
            lastColumn = 0;
        } else if (name == QLatin1String("c") && !rows.isEmpty()) {
            inCell = true;
            cell = Cell();
            const auto position = WorkbookPackage::cellReference(attribute(attrs, "r"));
            cell.row = rows.constLast().row;
            // A cell without a readable reference takes the column after the previous cell in the
            // same row.
            cell.column = position ? position->first : lastColumn + 1;
            lastColumn = cell.column;
            cell.start = offset;
            cell.end = offset + length; // an empty element ends with its tag
            cell.startTagLength = length;
            cell.style = attribute(attrs, "s").toUtf8();
            type = attribute(attrs, "t");
            cell.type = type;
            value.clear();
            formula.clear();
        } else if (inCell && name == QLatin1String("rPh")) {
            ++phonetic;
        } else if (inCell && (name == QLatin1String("v") || name == QLatin1String("t"))) {
            // Both <v> and inline <t> text collect into value. Text inside phonetic runs is
            // skipped.
            collect = phonetic == 0;
            if (name == QLatin1String("v")) {
                cell.hasValue = true;
                cell.valueStart = offset;
                cell.valueEnd = offset + length;
            }
        } else if (inCell && name == QLatin1String("f")) {
            collectFormula = true;
            cell.hasFormula = true;
            cell.formulaType = attribute(attrs, "t");
            cell.formulaEnd = offset + length;
        }
    };
    walk.end = [&](const QString &name, qsizetype offset, qsizetype length) {
        if (name == QLatin1String("row") && !rows.isEmpty()) {
            Row &row = rows.last();
            // A zero byte count marks <row/>. Its end is then the end of its start tag, and
            // setCell opens it up before adding a cell.
            row.empty = length == 0;
            row.end = length == 0 ? row.start + row.startTagLength : offset + length;
        } else if (name == QLatin1String("c") && inCell) {
            // For <c .../> the end stays at the end of the start tag and closeStart is not set.
            // withFormulaValues checks for this before rewriting the cell.
            if (length > 0) {
                cell.end = offset + length;
                cell.closeStart = offset;
            }
            // For type s, value is an index into the shared strings. An index that is not a
            // number, or is out of range, gives empty text.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                cell.text = ok ? m_sharedStrings.value(index) : QString();
            } else {
                cell.text = value;
            }
            cell.formula = formula;
            rows.last().cells.append(cell);
            inCell = false;
        } else if (name == QLatin1String("rPh")) {
            --phonetic;
        } else if (name == QLatin1String("v") || name == QLatin1String("t")) {
            collect = false;
            if (inCell && name == QLatin1String("v") && length > 0)
                cell.valueEnd = offset + length;
        } else if (name == QLatin1String("f")) {
            collectFormula = false;
            if (inCell && length > 0)
                cell.formulaEnd = offset + length;
        }
    };
    walk.text = [&](const QString &text) {
        if (collect)
            value += text;
        if (collectFormula)
            formula += text;
    };
    if (!walk.run(xml))
        return {};
    return rows;
}

QList<WorkbookCellEditor::Row> WorkbookCellEditor::rows(int sheet)
{
    const std::optional<QByteArray> xml = sheetXml(sheet);
    return xml ? parseRows(*xml) : QList<Row>();
}

std::optional<WorkbookCellEditor::Cell> WorkbookCellEditor::findCell(int sheet, const QString &reference)
{
    const auto position = WorkbookPackage::cellReference(reference);
    if (!position)
        return std::nullopt;
    for (const Row &row : rows(sheet)) {
        if (row.row != position->second)
            continue;
        for (const Cell &cell : row.cells) {
            if (cell.column == position->first)
                return cell;
        }
    }
    return std::nullopt;
}

QString WorkbookCellEditor::cellText(int sheet, const QString &reference)
{
    const std::optional<Cell> cell = findCell(sheet, reference);
    return cell ? cell->text : QString();
}

QString WorkbookCellEditor::cellFormula(int sheet, const QString &reference)
{
    const std::optional<Cell> cell = findCell(sheet, reference);
    return cell ? cell->formula : QString();
}

// Reads column A of every row, then scans down from row 3 until the first row whose column-A text
// is empty or missing. It returns the row where the text equals the name for the occurrence-th
// time, counting from 0.
std::optional<int> WorkbookCellEditor::findRow(int sheet, const QString &name, int occurrence)
{
    QHash<int, QString> columnA;
    for (const Row &row : rows(sheet)) {
        for (const Cell &cell : row.cells) {
            if (cell.column == 1)
                columnA.insert(row.row, cell.text);
        }
    }
    int seen = 0;
    for (int r = 3; !columnA.value(r).isEmpty(); ++r) {
        if (columnA.value(r) == name && seen++ == occurrence)
            return r;
    }
    return std::nullopt;
}

// Rebuilds only the target cell's bytes. An existing cell is replaced whole and keeps only its
// style. A self-closed row is opened up. Otherwise the cell is inserted in column order. The row
// itself must already exist, or the edit is refused.
bool WorkbookCellEditor::setCell(int sheet, const QString &column, int rowNumber, const QString &text)
{
    const std::optional<QByteArray> source = sheetXml(sheet);
    const auto position = WorkbookPackage::cellReference(column + QString::number(rowNumber));
    if (!source || !position)
        return false;
    const QByteArray &xml = *source;
    const QList<Row> sheetRows = parseRows(xml);
    const auto row =
        std::find_if(sheetRows.begin(), sheetRows.end(), [&](const Row &r) { return r.row == rowNumber; });
    if (row == sheetRows.end())
        return false;

    const QByteArray prefix = prefixOf(xml, row->start);
    const QByteArray reference = (column + QString::number(rowNumber)).toUtf8();
    // For example, "12" and "-1.5" are stored as numbers. "1e3", ".5" and "1,000" are stored as
    // inline text, and empty text gives a cell with no value.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QByteArray replacement;
    const auto cellWith = [&](const QByteArray &style) {
        QByteArray open = '<' + prefix + "c r=\"" + reference + '"';
        if (!style.isEmpty())
            open += " s=\"" + escaped(QString::fromUtf8(style)) + '"';
        if (text.isEmpty())
            return open + "/>";
        if (plain.match(text).hasMatch())
            return open + "><" + prefix + "v>" + text.toUtf8() + "</" + prefix + "v></" + prefix + "c>";
        return open + " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t xml:space=\"preserve\">" + escaped(text)
               + "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
    };

    QByteArray edited = xml;
    const auto existing =
        std::find_if(row->cells.begin(), row->cells.end(), [&](const Cell &c) { return c.column == position->first; });
    if (existing != row->cells.end()) {
        edited.replace(existing->start, existing->end - existing->start, cellWith(existing->style));
    } else if (row->empty) {
        // <row .../> becomes <row ...>cell</row>.
        QByteArray startTag = xml.mid(row->start, row->startTagLength);
        // chop(2) removes "/>", and trailing spaces are trimmed, so "<row r=\"4\" />" becomes
        // "<row r=\"4\">".
        startTag.chop(2);
        while (startTag.endsWith(' '))
            startTag.chop(1);
        QByteArray rowName = prefix + "row";
        edited.replace(row->start, row->startTagLength, startTag + '>' + cellWith({}) + "</" + rowName + '>');
    } else {
        // Cells stay in column order: before the first one to the right, or
        // before </row>. The new cell takes the row's neighbour style.
        qsizetype at = -1;
        QByteArray style;
        for (const Cell &c : row->cells) {
            if (c.column > position->first) {
                at = c.start;
                style = c.style;
                break;
            }
        }
        // With no cell to the right, the new cell goes before the last '<' inside the row, which
        // is the row's closing tag.
        if (at < 0)
            at = xml.lastIndexOf('<', row->end - 1);
        edited.insert(at, cellWith(style));
    }
    // Formula values are worked out on the edited bytes. The workbook is also flagged so that a
    // spreadsheet program works out everything again on load.
    m_changedParts.insert(m_sheets.at(sheet).part, withFormulaValues(edited, position->first, rowNumber));
    markForRecalculation();
    return true;
}

namespace {

// Packs column and row the same way FormulaSheet keys its cells.
quint64 cellKey(int column, int row)
{
    return (quint64(quint32(column)) << 32) | quint32(row);
}

// What a cell holds, as the formulas see it.
void putStored(FormulaSheet &sheet, const WorkbookCellEditor::Cell &cell)
{
    const QString &type = cell.type;
    // Shared strings, inline strings and formula strings count as text, so SUM skips them.
    if (type == QLatin1String("s") || type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
        sheet.setText(cell.column, cell.row);
        return;
    }
    if (!type.isEmpty() && type != QLatin1String("n")) {
        sheet.setUnknown(cell.column, cell.row); // truth values, errors, dates
        return;
    }
    // A cell with no <v> and no formula is left out of the sheet, where it then reads as empty,
    // which is 0.
    if (!cell.hasValue) {
        if (cell.hasFormula)
            sheet.setUnknown(cell.column, cell.row); // never worked out
        return;
    }
    bool ok = false;
    const double number = cell.text.trimmed().toDouble(&ok);
    if (ok)
        sheet.setNumber(cell.column, cell.row, number);
    else
        sheet.setUnknown(cell.column, cell.row);
}

// Spreadsheets write stored numbers with up to 17 significant digits, so
// the value reads back exactly.
QByteArray storedNumber(double value)
{
    // Zero is written as "0" whatever its sign. For example, 0.1 is written as
    // 0.10000000000000001.
    return value == 0 ? QByteArray("0") : QByteArray::number(value, 'g', 17);
}

QByteArray withoutAttribute(const QByteArray &tag, const char *name)
{
    // Matches the attribute together with its leading whitespace and with either quote style, so
    // removing it leaves the rest of the tag unchanged.
    const QRegularExpression pattern(
        QStringLiteral("\\s+%1\\s*=\\s*(\"[^\"]*\"|'[^']*')").arg(QLatin1String(name)));
    return QString::fromUtf8(tag).remove(pattern).toUtf8();
}

// The formula cell with `value` stored (or no value at all); its formula,
// style and anything else it holds stay.
QByteArray withValue(const QByteArray &xml, const WorkbookCellEditor::Cell &cell,
                     const std::optional<double> &value)
{
    // Rebuilds the cell from three pieces: its start tag without t, its content with the old <v>
    // removed, and its original closing tag. The new <v> goes right after the end of <f>. That
    // position is relative to the content and moves back by the old value's length when the old
    // value stood before the formula.
    const QByteArray prefix = prefixOf(xml, cell.start);
    // A number needs no type; without a value a type would claim one.
    const QByteArray startTag = withoutAttribute(xml.mid(cell.start, cell.startTagLength), "t");
    const qsizetype contentStart = cell.start + cell.startTagLength;
    QByteArray content = xml.mid(contentStart, cell.closeStart - contentStart);
    qsizetype insertAt = cell.formulaEnd - contentStart;
    if (cell.hasValue) {
        content.remove(cell.valueStart - contentStart, cell.valueEnd - cell.valueStart);
        if (cell.valueStart < cell.formulaEnd)
            insertAt -= cell.valueEnd - cell.valueStart;
    }
    if (value)
        content.insert(insertAt, '<' + prefix + "v>" + storedNumber(*value) + "</" + prefix + "v>");
    return startTag + content + xml.mid(cell.closeStart, cell.end - cell.closeStart);
}

} // namespace

// Finds which formula cells can change after the edit of (column, row), works them out, and writes
// their new stored values. Every other cell's stored value serves as input. The part is returned
// unchanged when no formula is affected.
QByteArray WorkbookCellEditor::withFormulaValues(const QByteArray &xml, int column, int row) const
{
    const QList<Row> sheetRows = parseRows(xml);
    // The total row below the edited one sums what the person rows compute.
    int totalRow = 0;
    for (const Row &r : sheetRows) {
        for (const Cell &cell : r.cells) {
            if (!totalRow && r.row > row && cell.column == 1 &&
                QString(cell.text).remove(QLatin1Char(' ')).remove(QChar(0x3000)) == QStringLiteral("合计"))
                totalRow = r.row;
        }
    }

    struct FormulaCell
    {
        const Cell *cell;
        std::optional<Formula> formula;
        bool affected = false;
    };
    QList<FormulaCell> formulas;
    FormulaSheet sheet;
    for (const Row &r : sheetRows) {
        for (const Cell &cell : r.cells) {
            if (!cell.hasFormula) {
                putStored(sheet, cell);
                continue;
            }
            // Shared formulas other than their first cell, array formulas and
            // data tables are not read.
            const bool readable = !cell.formula.isEmpty() && (cell.formulaType.isEmpty() ||
                                                              cell.formulaType == QLatin1String("normal") ||
                                                              cell.formulaType == QLatin1String("shared"));
            // Formulas with types this code does not read, and formulas Formula::parse cannot
            // read, keep no formula and cannot be worked out.
            formulas.append({&cell, readable ? Formula::parse(cell.formula) : std::nullopt});
        }
    }

    // The cells whose value changed or is no longer known, growing until no
    // formula reads one that is not yet in.
    QSet<quint64> changed{cellKey(column, row)};
    QList<std::pair<int, int>> changedCells{{column, row}};
    for (FormulaCell &f : formulas) {
        // An unreadable formula on the edited row or on the total row is counted as changed
        // without reading its references, since its value may depend on the edit. Its stored value
        // will be removed.
        if (!f.formula && (f.cell->row == row || (totalRow && f.cell->row == totalRow))) {
            f.affected = true;
            changed.insert(cellKey(f.cell->column, f.cell->row));
            changedCells.append({f.cell->column, f.cell->row});
        }
    }
    // Repeats until a pass adds nothing. Each pass marks every readable formula that reads a cell
    // already in the changed set, and adds that formula's own cell. For example, after an edit of
    // D5, E5=D5*2 joins, then E20=SUM(E3:E19) joins in the same or the next pass. Unreadable
    // formulas elsewhere never join and keep their stored values.
    for (bool grew = true; grew;) {
        grew = false;
        for (FormulaCell &f : formulas) {
            if (f.affected || !f.formula)
                continue;
            const bool reads = std::any_of(changedCells.cbegin(), changedCells.cend(), [&](const auto &c) {
                return f.formula->refersTo(c.first, c.second);
            });
            if (!reads)
                continue;
            f.affected = true;
            grew = true;
            if (!changed.contains(cellKey(f.cell->column, f.cell->row))) {
                changed.insert(cellKey(f.cell->column, f.cell->row));
                changedCells.append({f.cell->column, f.cell->row});
            }
        }
    }

    bool any = false;
    // Unaffected formulas supply their stored values, so only affected ones are worked out. An
    // affected unreadable formula becomes unknown, so every formula that reads it gets no value
    // either.
    for (const FormulaCell &f : std::as_const(formulas)) {
        if (!f.affected)
            putStored(sheet, *f.cell); // stays as it is: its stored value serves
        else if (f.formula)
            sheet.setFormula(f.cell->column, f.cell->row, f.cell->formula);
        else
            sheet.setUnknown(f.cell->column, f.cell->row);
        any = any || f.affected;
    }
    if (!any)
        return xml;

    // From the end of the part backwards, so earlier offsets stay right.
    QByteArray out = xml;
    for (auto it = formulas.crbegin(); it != formulas.crend(); ++it) {
        // A self-closed formula cell, with closeStart not set, is left as it is.
        if (!it->affected || it->cell->closeStart < 0)
            continue;
        // With no value, withValue removes the stored <v> instead of leaving a stale number.
        // Offsets come from the unedited xml, which is why withValue reads xml and not out.
        const std::optional<double> value =
            it->formula ? sheet.value(it->cell->column, it->cell->row) : std::optional<double>();
        out.replace(it->cell->start, it->cell->end - it->cell->start, withValue(xml, *it->cell, value));
    }
    return out;
}

// Sets fullCalcOnLoad="1" on the workbook's calcPr, adding calcPr when it is missing, so a
// spreadsheet program recalculates every formula on open. Nothing changes when the flag already
// reads 1 or true. The changed copy is read when there is one, so earlier changes to the workbook
// part are kept.
void WorkbookCellEditor::markForRecalculation()
{
    if (m_workbookPart.isEmpty())
        return;
    const QByteArray xml = m_changedParts.value(m_workbookPart, m_parts.value(m_workbookPart));
    // calcPr comes after these in a workbook part and before the rest.
    static const QStringList later = {
        QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"),
        QStringLiteral("pivotCaches"),    QStringLiteral("smartTagPr"),
        QStringLiteral("smartTagTypes"),  QStringLiteral("webPublishing"),
        QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),
        QStringLiteral("extLst"),
    };
    // Depth counts element nesting, so only direct children of the root element are matched.
    int depth = 0;
    QByteArray prefix;
    qsizetype calcStart = -1;
    qsizetype calcLength = 0;
    bool marked = false;
    qsizetype insertAt = -1;
    XmlWalk walk;
    walk.start = [&](const QString &name, const XML_Char **attrs, qsizetype offset, qsizetype length) {
        ++depth;
        if (depth == 1) {
            prefix = prefixOf(xml, offset);
        } else if (depth == 2 && name == QLatin1String("calcPr")) {
            calcStart = offset;
            calcLength = length;
            const QString full = attribute(attrs, "fullCalcOnLoad");
            marked = full == QLatin1String("1") || full == QLatin1String("true");
        } else if (depth == 2 && insertAt < 0 && later.contains(name)) {
            insertAt = offset;
        }
    };
    walk.end = [&](const QString &, qsizetype offset, qsizetype) {
        if (depth == 1 && insertAt < 0)
            insertAt = offset; // </workbook>
        --depth;
    };
    if (!walk.run(xml) || marked)
        return;
    QByteArray edited = xml;
    if (calcStart >= 0) {
        QByteArray tag = withoutAttribute(xml.mid(calcStart, calcLength), "fullCalcOnLoad");
        // The new flag goes before the tag's "/>" or ">" after any old flag has been removed. For
        // example, <calcPr calcId="1"/> becomes <calcPr calcId="1" fullCalcOnLoad="1"/>.
        const qsizetype close = tag.endsWith("/>") ? tag.size() - 2 : tag.size() - 1;
        tag.insert(close, " fullCalcOnLoad=\"1\"");
        edited.replace(calcStart, calcLength, tag);
    } else if (insertAt >= 0) {
        edited.insert(insertAt, '<' + prefix + "calcPr fullCalcOnLoad=\"1\"/>");
    } else {
        return;
    }
    m_changedParts.insert(m_workbookPart, edited);
}

// Copies the original opened file, not the target, and replaces only the changed parts in the
// copy. On failure the copy is removed and the editor keeps its changes. When the target is the
// opened file, the changed parts become the new originals, so later edits and saves start from
// what is on disk.
bool WorkbookCellEditor::saveAs(const QString &target, const QString &temporaryCopy)
{
    // The edited package is built in a copy beside the target and renamed
    // over it in one step.
    if (QFileInfo::exists(temporaryCopy) && !QFile::remove(temporaryCopy))
        return false;
    if (!QFile::copy(m_path, temporaryCopy))
        return false;
    QFile::setPermissions(temporaryCopy, QFile::permissions(temporaryCopy) | QFileDevice::WriteOwner);
    const bool ok = WorkbookPackage::replaceParts(temporaryCopy, m_changedParts);
    std::error_code renameError;
    // std::filesystem::rename replaces an existing target file, so the old workbook is swapped for
    // the new one in one step.
    if (ok)
        std::filesystem::rename(std::filesystem::path(temporaryCopy.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), renameError);
    if (!ok || renameError) {
        QFile::remove(temporaryCopy);
        return false;
    }
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath()) {
        for (auto it = m_changedParts.constBegin(); it != m_changedParts.constEnd(); ++it)
            m_parts.insert(it.key(), it.value());
        m_changedParts.clear();
    }
    return true;
}

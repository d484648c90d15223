/*
 * Builds random but repeatable variants of a check-in workbook and reads each one two ways:
 * through CheckInSheet, and through a separate expat-based reading of the same parts. generate()
 * first draws the shape and a Model of rows, then writes the worksheet, shared strings and
 * hyperlink relationships through a Writer in the forms that the kind bits and the chosen encoding
 * allow. It may then damage one part by inserting a snippet at a recorded safe point, or by
 * cutting the part inside its root element. package() wraps the parts in a fixed workbook package
 * for the reader, while readWithExpat() parses the parts directly.
 */
#include "sheet_variants.h"

#include "check_in_sheet.h"
#include "fuzz_support.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <functional>

namespace SheetVariants {

namespace {

// kMain is the root namespace of the worksheet and the shared strings; Writer compares its
// namespace with kMain to decide whether it also declares the relationships prefix.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const QByteArray kX14ac = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";

// The eleven titles of header row 3, columns A to K, that makeModel writes and readWithExpat
// checks.
const char *const kTitles[] = {"姓名", "部门", "日期", "时间", "备注", "图1",
                               "图2",  "图3",  "图4",  "图5",  "图6"};

} // namespace

QByteArray package(const Sheet &sheet)
{
    // Everything except the worksheet, shared strings and sheet relationships is fixed: a single
    // sheet named 签到, linked through rId1.
    QList<Fuzz::Part> parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
                            "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships +
             "\"><sheets><sheet name=\"签到\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
             "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             kRelationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet.worksheet},
        {"xl/sharedStrings.xml", sheet.sharedStrings},
    };
    // The sheet relationships part is left out when generate wrote no links part.
    if (!sheet.sheetRelationships.isEmpty())
        parts.append({"xl/worksheets/_rels/sheet1.xml.rels", sheet.sheetRelationships});
    return Fuzz::storedZip(parts, 1);
}

QString Reading::outcome() const
{
    // A refused reading is reported as refused even when it is also damaged.
    return refused   ? QStringLiteral("refused")
           : damaged ? QStringLiteral("damaged")
                     : QStringLiteral("valid");
}

QString Reading::describe() const
{
    QStringList lines{outcome()};
    for (const QStringList &row : rows)
        lines.append(QStringLiteral("  [") + row.join(QStringLiteral("|")) + QLatin1Char(']'));
    return lines.join(QLatin1Char('\n'));
}

Reading readWithReader(const QString &path)
{
    Reading reading;
    CheckInSheet reader;
    // A file that fails to open, or whose header does not match, gives no rows at all.
    if (!reader.open(path) || !reader.checkHeader()) {
        reading.refused = true;
        return reading;
    }
    CheckInRow row;
    // Only the first photo link of each row is kept. damaged() is asked only after nextRow has run
    // out.
    while (reader.nextRow(row))
        reading.rows.append({row.name, row.department, row.date, row.time, row.remark, row.photoLinks[0]});
    reading.damaged = reader.damaged();
    return reading;
}

Reading readWithReader(const Sheet &sheet)
{
    // The temporary directory lives until the reading returns, so the file exists for the whole
    // read; if the write fails, the result is an empty, unrefused Reading.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(package(sheet));
    file.close();
    return readWithReader(path);
}

namespace {

const char *localName(const char *name)
{
    // Drops everything up to the first colon, so "x:row" becomes "row"; unprefixed names pass
    // through unchanged.
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

const char *attributeValue(const char **attributes, const char *name, bool byLocalName = true)
{
    // expat hands attributes as name/value pairs ending in a null name. Namespace declarations are
    // skipped so that "xmlns:r" is never taken for an attribute named r.
    for (const char **a = attributes; *a; a += 2) {
        if (std::strncmp(a[0], "xmlns", 5) == 0 && (a[0][5] == 0 || a[0][5] == ':'))
            continue; // a namespace declaration, no attribute
        // byLocalName false demands an exact name: looking for "r" then ignores a prefixed "r:id",
        // while a search by local name would match it.
        if (std::strcmp(byLocalName ? localName(a[0]) : a[0], name) == 0)
            return a[1];
    }
    return nullptr;
}

// Parses `text`; false at the first error.
bool parse(const QByteArray &text, const std::function<void(const char *, const char **)> &start,
           const std::function<void(const char *)> &end,
           const std::function<void(const char *, int)> &characters)
{
    // The handlers are passed to expat through the user-data pointer; the lambdas below capture
    // nothing, so they convert to the C callbacks expat needs.
    struct Handlers
    {
        const std::function<void(const char *, const char **)> &start;
        const std::function<void(const char *)> &end;
        const std::function<void(const char *, int)> &characters;
    } handlers{start, end, characters};
    // Without namespace processing, element names arrive exactly as written, prefix included, and
    // are stripped by localName.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &handlers);
    XML_SetElementHandler(
        parser,
        [](void *data, const char *name, const char **attributes) {
            static_cast<Handlers *>(data)->start(localName(name), attributes);
        },
        [](void *data, const char *name) { static_cast<Handlers *>(data)->end(localName(name)); });
    XML_SetCharacterDataHandler(parser, [](void *data, const char *text, int length) {
        static_cast<Handlers *>(data)->characters(text, length);
    });
    // The whole text goes in a single final call, and expat picks the encoding from the byte order
    // mark or the declaration.
    const bool ok = XML_Parse(parser, text.constData(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace

Reading readWithExpat(const Sheet &sheet)
{
    Reading reading;
    // An end handler that ignores its element.
    const auto none = [](const char *) {};

    // Strings pass: only text inside t elements counts, and t inside rPh is skipped, so phonetic
    // readings are left out and the runs of one si are joined.
    QStringList strings;
    QByteArray item;
    int depth = 0; // inside <t>, outside <rPh>
    bool inPhonetic = false;
    if (!parse(
            sheet.sharedStrings,
            [&](const char *name, const char **) {
                if (!std::strcmp(name, "si"))
                    item.clear();
                else if (!std::strcmp(name, "rPh"))
                    inPhonetic = true;
                else if (!std::strcmp(name, "t") && !inPhonetic)
                    ++depth;
            },
            [&](const char *name) {
                if (!std::strcmp(name, "si"))
                    strings.append(QString::fromUtf8(item));
                else if (!std::strcmp(name, "rPh"))
                    inPhonetic = false;
                else if (!std::strcmp(name, "t") && depth)
                    --depth;
            },
            [&](const char *text, int length) {
                // Character data can arrive in several pieces, so each piece is appended to the
                // current item.
                if (depth)
                    item.append(text, length);
            })) {
        // Any parse error in the shared strings refuses the whole sheet.
        reading.refused = true;
        return reading;
    }

    QHash<QByteArray, QString> targets;
    // The relationships part is optional; only entries whose Type ends in /hyperlink are kept,
    // keyed by Id, so drawing entries are ignored.
    if (!sheet.sheetRelationships.isEmpty() &&
        !parse(
            sheet.sheetRelationships,
            [&](const char *name, const char **attributes) {
                const char *id = attributeValue(attributes, "Id");
                const char *target = attributeValue(attributes, "Target");
                const char *type = attributeValue(attributes, "Type");
                if (!std::strcmp(name, "Relationship") && id && target && type &&
                    QByteArray(type).endsWith("/hyperlink"))
                    targets.insert(id, QString::fromUtf8(target));
            },
            none, [](const char *, int) {})) {
        reading.refused = true;
        return reading;
    }

    // Rows by index: the wanted cells' texts; links by row of 图1 (F).
    QHash<int, QStringList> rows;
    // Hyperlink targets from column F, keyed by 0-based row; the first link for a row wins.
    QHash<int, QString> links;
    // Starting at -1 lets a first row without an r attribute get index 0, and each later one the
    // previous index plus 1.
    int rowIndex = -1;
    int column = -1;
    QByteArray type;
    QByteArray value;
    bool inValue = false;
    bool inRow = false;
    bool inSheetData = false;
    bool afterSheetData = false;
    QStringList cells;
    // Rows count as children of the cell data only, cells as children of a
    // row: an element around them hides them, as it does from the reader.
    int level = 0;
    // Stays -1 until the first sheetData; only that first one defines the levels at which rows and
    // cells are looked for.
    int sheetDataDepth = -1;
    const auto start = [&](const char *name, const char **attributes) {
        ++level;
        if (!std::strcmp(name, "sheetData") && sheetDataDepth < 0) {
            inSheetData = true;
            sheetDataDepth = level;
        } else if (inSheetData && !inRow && level == sheetDataDepth + 1 && !std::strcmp(name, "row")) {
            const char *r = attributeValue(attributes, "r", false);
            // r is 1-based: "4" becomes index 3.
            rowIndex = r ? std::atoi(r) - 1 : rowIndex + 1;
            column = -1;
            // One slot for each single letter A to Z.
            cells = QStringList(26, QString());
            inRow = true;
        } else if (inRow && level == sheetDataDepth + 2 && !std::strcmp(name, "c")) {
            const char *r = attributeValue(attributes, "r", false);
            // The column comes from the first letter only: "F4" gives 5; a cell without r takes
            // the previous column plus 1.
            column = r ? int(r[0] - 'A') : column + 1;
            const char *t = attributeValue(attributes, "t", false);
            type = t ? t : "";
            value.clear();
        } else if (inRow && (!std::strcmp(name, "v") || (!std::strcmp(name, "t") && !inPhonetic))) {
            inValue = true;
        } else if (inRow && !std::strcmp(name, "rPh")) {
            inPhonetic = true;
        } else if (afterSheetData && !std::strcmp(name, "hyperlink")) {
            const char *ref = attributeValue(attributes, "ref");
            const char *id = attributeValue(attributes, "id");
            if (ref && id && ref[0] == 'F' && targets.contains(id)) {
                // "F4" becomes row index 3.
                const int row = std::atoi(ref + 1) - 1;
                if (!links.contains(row))
                    links.insert(row, targets.value(id));
            }
        }
    };
    const auto end = [&](const char *name) {
        // at is the level of the element now closing, taken before the decrement.
        const int at = level--;
        if (!std::strcmp(name, "sheetData") && at == sheetDataDepth) {
            inSheetData = false;
            afterSheetData = true;
        } else if (inRow && at == sheetDataDepth + 1 && !std::strcmp(name, "row")) {
            // A row is stored when it closes; a repeated index replaces the earlier row.
            rows.insert(rowIndex, cells);
            inRow = false;
        } else if (inRow && at == sheetDataDepth + 2 && !std::strcmp(name, "c") && column >= 0 &&
                   column < 26) {
            // A shared cell holds an index into strings; an index that is out of range gives an
            // empty text. Every other type keeps its own value.
            if (type == "s")
                cells[column] = strings.value(value.toInt());
            else
                cells[column] = QString::fromUtf8(value);
        } else if (!std::strcmp(name, "v") || !std::strcmp(name, "t")) {
            // Closing any v or t ends value collection, at whatever depth.
            inValue = false;
        } else if (!std::strcmp(name, "rPh")) {
            inPhonetic = false;
        }
    };
    const bool ok = parse(sheet.worksheet, start, end, [&](const char *text, int length) {
        if (inValue)
            value.append(text, length);
    });
    // A parse error inside the cell data keeps the rows read before it; an error before sheetData
    // or after it has closed refuses the sheet.
    if (!ok && (afterSheetData || !inSheetData)) {
        reading.refused = true; // damage outside the cell data
        return reading;
    }
    // The titles stand in row 3, spaces in them not counted.
    const QStringList header = rows.value(2);
    for (int i = 0; i < 11; ++i) {
        if (header.isEmpty() ||
            QString(header[i]).remove(QLatin1Char(' ')) != QString::fromUtf8(kTitles[i])) {
            reading.refused = true;
            return reading;
        }
    }
    // Data rows start at index 3, sheet row 4, and continue while each next index exists and has a
    // name.
    int index = 3;
    for (; rows.contains(index) && !rows[index][0].isEmpty(); ++index) {
        const QStringList &row = rows[index];
        // When the parse failed, links are left blank.
        reading.rows.append({row[0], row[1], row[2], row[3], row[4], ok ? links.value(index) : QString()});
    }
    // The data rows end at a row without a name or at a row further down,
    // whatever follows; damage counts where it cut them short.
    const QList<int> indexes = rows.keys();
    // The end counts as seen if the stopping row exists or any later row does; rows 3 and 4
    // followed by a nameless row 5 count as complete.
    const bool endSeen = rows.contains(index) ||
                         std::any_of(indexes.begin(), indexes.end(), [index](int i) { return i > index; });
    // damaged marks only a failure that may have hidden more data rows; incomplete marks any
    // failure.
    reading.damaged = !ok && !endSeen;
    reading.incomplete = !ok;
    return reading;
}

QString kindNames(quint32 kinds)
{
    // Bit i of kinds is named by names[i]; with no bits set, the name is "plain". Bits 0 and 2
    // give "prefixes+cdata".
    static const char *const names[] = {"prefixes",     "references", "cdata",   "attribute-forms",
                                        "markup",       "whitespace", "implied", "cell-types",
                                        "around-links", "encodings"};
    QStringList list;
    for (int i = 0; i < 10; ++i) {
        if (kinds & (1u << i))
            list.append(QString::fromLatin1(names[i]));
    }
    return list.isEmpty() ? QStringLiteral("plain") : list.join(QLatin1Char('+'));
}

namespace {

// The Declared UTF-16 forms are written without a byte order mark and rely on the encoding
// declaration.
enum class Encoding { Utf8, Utf16Le, Utf16Be, Utf16LeDeclared, Utf16BeDeclared, Latin1, Ascii };

// Characters that fail this test are written as character references, and CDATA is never used for
// them.
bool representable(Encoding encoding, char32_t c)
{
    if (encoding == Encoding::Latin1)
        return c <= 0xFF;
    if (encoding == Encoding::Ascii)
        return c <= 0x7F;
    return true;
}

QByteArray utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toUtf8();
}

// Writes one part as UTF-8 in the forms the kinds allow; document() gives it
// in its encoding. Keeps the places inside the root element where damage
// cannot become part of a tag, a comment or a CDATA section.
class Writer
{
public:
    Writer(QRandomGenerator &random, quint32 kinds, Encoding encoding, const QByteArray &ns)
        : m_random(random)
        , m_kinds(kinds)
        , m_encoding(encoding)
        , m_namespace(ns)
    {
        // Prefixes are drawn only under the Prefixes kind; otherwise mode 0 keeps every name
        // unprefixed in the default namespace.
        if (has(Prefixes)) {
            static const char *const prefixes[] = {"x", "s", "ns0", "main"};
            static const char *const relationPrefixes[] = {"r", "rel", "R2", "o"};
            m_prefixMode = int(m_random.bounded(3));
            m_prefix = prefixes[m_random.bounded(4)];
            m_relationPrefix = relationPrefixes[m_random.bounded(4)];
        }
    }

    bool has(quint32 kind) const { return (m_kinds & kind) != 0; }
    bool chance(double p) { return m_random.generateDouble() < p; }
    int pick(int n) { return int(m_random.bounded(n)); }
    QByteArray relationPrefix() const { return m_relationPrefix; }
    // Offsets into the UTF-8 text before document() adds any byte order mark; finish shifts them.
    QList<qsizetype> safePoints() const { return m_safe; }
    qsizetype rootStart() const { return m_rootStart; }
    qsizetype rootEnd() const { return m_rootEnd; }

    using Attributes = QList<QPair<QByteArray, QString>>;

    void prolog()
    {
        // Latin-1, ASCII and the UTF-16 forms without a byte order mark always get an encoding
        // declaration; the others get one only by chance.
        const bool mustDeclare = m_encoding == Encoding::Latin1 || m_encoding == Encoding::Ascii ||
                                 m_encoding == Encoding::Utf16LeDeclared ||
                                 m_encoding == Encoding::Utf16BeDeclared;
        // Only UTF-8 under the Markup kind ever gets a byte order mark.
        if (has(Markup) && m_encoding == Encoding::Utf8 && chance(0.4))
            m_bom = true;
        if (mustDeclare || !has(Markup) || chance(0.7)) {
            const char q = has(Markup) && chance(0.3) ? '\'' : '"';
            const QByteArray quote(1, q);
            QByteArray declaration = "<?xml version=" + quote + "1.0" + quote;
            QByteArray name;
            switch (m_encoding) {
            case Encoding::Utf8:
                // An empty name drops the encoding pseudo-attribute entirely.
                name = has(Markup) ? QByteArrayList{"UTF-8", "utf-8", ""}[pick(3)] : QByteArray("UTF-8");
                break;
            case Encoding::Utf16Le:
            case Encoding::Utf16Be:
                name = chance(0.5) ? "UTF-16" : "utf-16";
                break;
            case Encoding::Utf16LeDeclared:
                name = "UTF-16LE";
                break;
            case Encoding::Utf16BeDeclared:
                name = "UTF-16BE";
                break;
            case Encoding::Latin1:
                name = chance(0.5) ? "ISO-8859-1" : "iso-8859-1";
                break;
            case Encoding::Ascii:
                name = "US-ASCII";
                break;
            }
            if (!name.isEmpty())
                declaration +=
                    (has(Markup) && chance(0.3) ? "  encoding = " : " encoding=") + quote + name + quote;
            if (!has(Markup) || chance(0.5))
                declaration += " standalone=" + quote + (chance(0.8) ? "yes" : "no") + quote;
            // The XML grammar allows space before the closing "?>", and the Markup kind uses that.
            declaration += has(Markup) && chance(0.3) ? " ?>" : "?>";
            m_out += declaration;
        }
        if (!has(Markup) || chance(0.5))
            m_out += has(Whitespace) && chance(0.5) ? "\r\n" : "\n";
        outsideRoot();
    }

    void outsideRoot()
    {
        if (!has(Markup))
            return;
        // Zero to two comments or processing instructions, placed before or after the root
        // element.
        for (int n = pick(3); n > 0; --n) {
            m_out +=
                chance(0.5) ? "<!-- written by a test -->" : "<?mso-application progid=\"Excel.Sheet\"?>";
            if (chance(0.5))
                m_out += "\n";
        }
    }

    // A start tag (an empty element with `empty`); the root element gets
    // the namespace declarations, `extra` more of them.
    void start(const QByteArray &local, Attributes attributes, bool empty = false)
    {
        // between() runs only inside the root element, since nothing may be placed before the
        // root's start tag within the tag sequence.
        if (!m_open.isEmpty())
            between();
        QByteArray name = local;
        if (m_prefixMode == 1 || (m_prefixMode == 2 && chance(0.5)))
            name = m_prefix + ":" + local;
        Attributes declarations;
        if (m_open.isEmpty()) {
            // The offset of the root element's '<', the lower bound for a cut.
            m_rootStart = m_out.size();
            // The default namespace is declared unless every name is prefixed, the prefix is
            // declared unless no name is prefixed, and the relationships prefix is declared only
            // under kMain.
            if (m_prefixMode != 1)
                declarations.append({"xmlns", QString::fromUtf8(m_namespace)});
            if (m_prefixMode != 0)
                declarations.append({"xmlns:" + m_prefix, QString::fromUtf8(m_namespace)});
            if (m_namespace == kMain)
                declarations.append({"xmlns:" + m_relationPrefix, QString::fromUtf8(kRelationships)});
        } else if (has(Prefixes) && chance(0.1)) {
            declarations.append(
                {chance(0.5) ? QByteArray("xmlns:other") : "xmlns:" + m_prefix,
                 chance(0.5) ? QStringLiteral("urn:pelvanti:other") : QString::fromUtf8(m_namespace)});
            // Redeclaring our own prefix must keep it bound to our namespace, or the names below
            // would change namespace.
            if (declarations.back().first == "xmlns:" + m_prefix)
                declarations.back().second = QString::fromUtf8(m_namespace);
        }
        // Attributes written as "r:..." take the chosen relationships prefix, so "r:id" can become
        // "rel:id".
        for (auto &attribute : attributes) {
            if (attribute.first.startsWith("r:"))
                attribute.first = m_relationPrefix + attribute.first.mid(1);
        }
        attributes = declarations + attributes;
        // A Fisher-Yates shuffle over the whole list, declarations included, since attribute order
        // carries no meaning.
        if (has(AttributeForms)) {
            for (qsizetype i = attributes.size() - 1; i > 0; --i)
                attributes.swapItemsAt(i, pick(int(i + 1)));
        }
        m_out += "<" + name;
        for (const auto &attribute : attributes) {
            m_out += has(AttributeForms) ? QByteArrayList{" ", "  ", "\n", "\t", "\r\n "}[pick(5)] : " ";
            m_out += attribute.first;
            m_out += has(AttributeForms) ? QByteArrayList{"=", " =", "= ", "\n=\t"}[pick(4)] : "=";
            const char quote = has(AttributeForms) && chance(0.4) ? '\'' : '"';
            m_out += quote;
            attributeValue(attribute.second, quote);
            m_out += quote;
        }
        if (has(AttributeForms) && chance(0.3))
            m_out += QByteArrayList{" ", "\n", "\t "}[pick(3)];
        if (empty) {
            m_out += "/>";
        } else {
            m_out += ">";
            m_open.append(name);
        }
        // A point just after a start tag inside the root is safe for damage; an empty root element
        // instead marks the root's end.
        if (!m_open.isEmpty())
            m_safe.append(m_out.size());
        if (m_open.isEmpty())
            m_rootEnd = m_out.size();
    }

    void end()
    {
        // The closing tag reuses the name exactly as it was opened, prefix included.
        between();
        const QByteArray name = m_open.takeLast();
        m_out += "</" + name;
        if (has(AttributeForms) && chance(0.2))
            m_out += " ";
        m_out += ">";
        if (!m_open.isEmpty())
            m_safe.append(m_out.size());
        else
            m_rootEnd = m_out.size();
    }

    // An element holding only text.
    void textElement(const QByteArray &local, const QString &value, Attributes attributes = {})
    {
        // An empty value is sometimes written as a self-closing element.
        if (value.isEmpty() && chance(0.5)) {
            start(local, attributes, true);
            return;
        }
        start(local, attributes);
        text(value);
        // The element is closed directly instead of through end(), because the whitespace that
        // between() can add would become part of the text.
        const QByteArray name = m_open.takeLast();
        m_out += "</" + name + ">";
        m_safe.append(m_out.size());
    }

    // Whitespace, comments and processing instructions in element content.
    void between()
    {
        // Whitespace is added only where element content is being written, and no safe point is
        // recorded after it.
        if (has(Whitespace) && chance(0.3))
            m_out += QByteArrayList{" ", "\n", "\r\n", "\t", "\n    ", "\r"}[pick(6)];
        if (has(Markup) && chance(0.1)) {
            m_out += chance(0.5) ? QByteArrayList{"<!-- x -->", "<!---->", "<!-- a - b <c> & -->"}[pick(3)]
                                 : QByteArrayList{"<?pelvanti note?>", "<?x?>", "<?x-y a=\"<\"?>"}[pick(3)];
            // A safe point follows the inserted comment or instruction.
            m_safe.append(m_out.size());
        }
    }

    void text(const QString &value)
    {
        // The text is cut into chunks of code points. Each chunk is written either as one CDATA
        // section or as escaped characters, and a safe point is recorded between chunks.
        const QList<uint> code = value.toUcs4();
        qsizetype i = 0;
        while (i < code.size()) {
            qsizetype length = code.size() - i;
            if ((has(Cdata) || has(Markup)) && length > 1 && chance(0.5))
                length = 1 + pick(int(length));
            bool cdata = has(Cdata) && chance(0.4);
            QByteArray raw;
            for (qsizetype k = i; k < i + length; ++k) {
                // A CDATA section cannot hold character references, so one unrepresentable
                // character forces the whole chunk into escaped form.
                cdata = cdata && representable(m_encoding, code[k]);
                raw += utf8(code[k]);
            }
            // A chunk containing "]]>", such as in "a]]>b部", would close its own section early.
            cdata = cdata && !raw.contains("]]>");
            if (cdata) {
                // A CRLF inside CDATA reads back as LF, so the expected text is unchanged.
                if (has(Whitespace))
                    raw.replace("\n", chance(0.5) ? "\r\n" : "\n");
                m_out += "<![CDATA[" + raw + "]]>";
            } else {
                for (qsizetype k = i; k < i + length; ++k)
                    textCharacter(code[k]);
            }
            i += length;
            if (i < code.size()) {
                if (has(Markup) && chance(0.3))
                    m_out += chance(0.5) ? QByteArray("<!-- split -->") : QByteArray("<?split here?>");
                // Damage placed here falls between two pieces of text, never inside a reference or
                // a CDATA section.
                m_safe.append(m_out.size());
            }
        }
    }

    QByteArray document()
    {
        // Closing material after the root must be added before the text is converted.
        outsideRootEnd();
        const QByteArray text = m_out;
        switch (m_encoding) {
        case Encoding::Utf8:
            return m_bom ? "\xEF\xBB\xBF" + text : text;
        case Encoding::Latin1:
            // Latin-1 output is exact because every character above 0xFF was already written as a
            // reference.
            return QString::fromUtf8(text).toLatin1();
        case Encoding::Ascii:
            // Under ASCII every non-ASCII character is a reference, so the UTF-8 bytes are already
            // ASCII.
            return text;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
        case Encoding::Utf16LeDeclared:
        case Encoding::Utf16BeDeclared: {
            const bool little = m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16LeDeclared;
            const bool bom = m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be;
            const QString unicode = QString::fromUtf8(text);
            QByteArray out;
            if (bom)
                out += little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
            for (QChar c : unicode) {
                const char low = char(c.unicode() & 0xFF);
                const char high = char(c.unicode() >> 8);
                // One UTF-16 code unit at a time, with its two bytes in the chosen order.
                out.append(little ? low : high).append(little ? high : low);
            }
            return out;
        }
        }
        return text;
    }

    // Where the damage goes into the text document() gives (UTF-8 only).
    qsizetype offset() const { return m_bom ? 3 : 0; }

private:
    void outsideRootEnd()
    {
        // m_ended makes this run once, however many times document() is called.
        if (m_ended)
            return;
        m_ended = true;
        if (has(Whitespace) && chance(0.5))
            m_out += "\n";
        outsideRoot();
    }

    QByteArray reference(char32_t c)
    {
        // The five special characters usually get their named entity; any other case falls through
        // to a numeric reference.
        switch (c) {
        case '&':
            if (chance(0.6))
                return "&amp;";
            break;
        case '<':
            if (chance(0.6))
                return "&lt;";
            break;
        case '>':
            if (chance(0.6))
                return "&gt;";
            break;
        case '"':
            if (chance(0.6))
                return "&quot;";
            break;
        case '\'':
            if (chance(0.6))
                return "&apos;";
            break;
        default:
            break;
        }
        // Under References, up to seven leading zeros; 'é' can become "&#233;", "&#xe9;" or
        // "&#x000E9;".
        const QByteArray zeros(has(References) && chance(0.2) ? pick(8) : 0, '0');
        if (chance(0.5))
            return "&#" + zeros + QByteArray::number(quint32(c)) + ";";
        QByteArray hex = QByteArray::number(quint32(c), 16);
        if (chance(0.5))
            hex = hex.toUpper();
        return "&#x" + zeros + hex + ";";
    }

    void textCharacter(char32_t c)
    {
        // A '>' right after "]]" is escaped, because "]]>" is not allowed in text.
        const bool afterBrackets = m_out.endsWith("]]");
        if (c == '&' || c == '<' || (c == '>' && afterBrackets) || !representable(m_encoding, c) ||
            (has(References) && chance(0.3))) {
            m_out += reference(c);
        } else if (c == '\n' && has(Whitespace) && chance(0.5)) {
            // Parsers turn CRLF and a lone CR into LF, so the text reads back the same.
            m_out += chance(0.5) ? "\r\n" : "\r";
        } else {
            m_out += utf8(c);
        }
    }

    void attributeValue(const QString &value, char quote)
    {
        for (char32_t c : value.toUcs4()) {
            // A literal tab or line break in an attribute value reads back as a space, so these
            // and the quote character are always written as references.
            if (c == '&' || c == '<' || c == char32_t(quote) || c == '\t' || c == '\n' || c == '\r' ||
                !representable(m_encoding, c) || (has(References) && chance(0.3)))
                m_out += reference(c);
            else
                m_out += utf8(c);
        }
    }

    QRandomGenerator &m_random;
    quint32 m_kinds;
    Encoding m_encoding;
    QByteArray m_namespace;
    // The prefix is used only in modes 1 and 2.
    int m_prefixMode = 0; // 0: default namespace, 1: all prefixed, 2: either
    QByteArray m_prefix = "x";
    QByteArray m_relationPrefix = "r";
    bool m_bom = false;
    bool m_ended = false;
    QByteArray m_out;
    // Names of the open elements, each as written with its prefix; end() closes the last one.
    QList<QByteArray> m_open;
    // Offsets where a damage snippet can go without landing inside markup.
    QList<qsizetype> m_safe;
    // The start and end offsets of the root element; a cut is drawn strictly between them.
    qsizetype m_rootStart = 0;
    qsizetype m_rootEnd = 0;
};

struct RowModel
{
    // 0-based row index; the sheet row number is index plus 1.
    int index = 0;
    QList<QPair<int, QString>> cells; // column, text
};

struct Model
{
    QList<RowModel> rows;
    // expected holds what a reader should give for each data row: name, department, date, time,
    // remark and link.
    QList<QPair<int, QString>> links; // row index, target
    QList<QStringList> expected;
};

Model makeModel(QRandomGenerator &random)
{
    static const char *const names[] = {
        "张三", "李四", "王五", "胡勇明", "赵六", "钱\xF0\xA0\x80\x80七", "Zoë Li", "O'Neil", "陈\"小\"明"};
    static const char *const departments[] = {"生产部",          "质检部",  "仓储部",
                                              "R&D <东> \"部\"", "a]]>b部", "销售 & 市场"};
    static const char *const remarks[] = {
        "", "", "迟到", "补卡 <审批>", "x > y & z", "第一行\n第二行", "'单' \"双\""};
    static const char *const targets[] = {"https://img.example.com/a.jpg",
                                          "https://img.example.com/p?id=1&size=2",
                                          "https://img.example.com/签到/图片 1.jpg", "file:///C:/图/a'b.jpg"};
    const auto pickText = [&random](const char *const *list, int n) {
        return QString::fromUtf8(list[random.bounded(n)]);
    };
    Model model;
    // An optional title row at index 0; index 1 stays empty and the header sits at index 2.
    if (random.bounded(2))
        model.rows.append({0, {{0, QStringLiteral("2026年11月 签到表")}}});
    RowModel header{2, {}};
    for (int i = 0; i < 11; ++i) {
        QString title = QString::fromUtf8(kTitles[i]);
        // A space inside the first title, which the header check must ignore.
        if (i == 0 && random.bounded(6) == 0)
            title = QStringLiteral("姓 名");
        header.cells.append({i, title});
    }
    model.rows.append(header);
    // One to five data rows, from index 3 onwards.
    const int count = 1 + int(random.bounded(5));
    for (int n = 0; n < count; ++n) {
        RowModel row{3 + n, {}};
        const QString name = pickText(names, 9);
        const QString department = pickText(departments, 6);
        const QString date =
            QStringLiteral("2026-11-%1").arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        const QString time = QStringLiteral("%1:%2:00")
                                 .arg(7 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(60), 2, 10, QLatin1Char('0'));
        const QString remark = pickText(remarks, 7);
        QString link;
        row.cells = {{0, name}, {1, department}, {2, date}, {3, time}};
        // An empty remark is often left out entirely, but the expected remark is still empty.
        if (!remark.isEmpty() || random.bounded(3) == 0)
            row.cells.append({4, remark});
        // A row with a link shows 查看图片 in column F, and its target is expected as the link.
        if (random.bounded(2)) {
            link = pickText(targets, 4);
            row.cells.append({5, QStringLiteral("查看图片")});
            model.links.append({row.index, link});
        }
        // A cell in column M, which no reader looks at.
        if (random.bounded(5) == 0)
            row.cells.append({12, QStringLiteral("注")});
        model.rows.append(row);
        model.expected.append({name, department, date, time, remark, link});
    }
    if (random.bounded(4) == 0) {
        // A row without a name ends the data; what follows is not read.
        const int index = model.rows.back().index + 1;
        // The nameless row stops the data, so the named row after it is not in expected.
        model.rows.append({index, {{1, QStringLiteral("生产部")}}});
        model.rows.append({index + 1, {{0, QStringLiteral("孙七")}, {1, QStringLiteral("生产部")}}});
    }
    return model;
}

QString columnName(int column)
{
    // A single letter, 0 giving A and 12 giving M; wider columns are never written.
    return QString(QChar(u'A' + column));
}

// The shared strings as they are written: each item in its form.
struct SharedItem
{
    QString text;
    // The form is drawn only under CellTypes; otherwise it is 0.
    int form = 0; // 0 plain, 1 runs, 2 with a phonetic reading
};

QList<QString> splitRuns(QRandomGenerator &random, const QString &text)
{
    const QList<uint> code = text.toUcs4();
    QList<QString> runs;
    qsizetype i = 0;
    // One to three runs. Runs before the last are never empty, but the last can be, as in "张三"
    // split into "张三" and "".
    const int count = 1 + int(random.bounded(3));
    for (int r = 0; r < count - 1 && i < code.size(); ++r) {
        const qsizetype length = 1 + random.bounded(int(code.size() - i));
        // The uint code points are read as char32_t to rebuild each run.
        runs.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(code.constData() + i), length));
        i += length;
    }
    runs.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(code.constData() + i), code.size() - i));
    return runs;
}

// The content of <is> or <si>.
void writeStringItem(Writer &w, QRandomGenerator &random, const QString &text, int form)
{
    // Form 1 writes r runs, each with optional formatting; form 2 writes the text followed by a
    // phonetic reading and its properties; any other form writes a single t.
    const Writer::Attributes preserve{{"xml:space", QStringLiteral("preserve")}};
    if (form == 1) {
        for (const QString &run : splitRuns(random, text)) {
            w.start("r", {});
            if (random.bounded(2)) {
                w.start("rPr", {});
                w.start("b", {}, true);
                w.start("sz", {{"val", QStringLiteral("11")}}, true);
                w.start("rFont", {{"val", QStringLiteral("宋体")}}, true);
                // Closes rPr; its three children were self-closing.
                w.end();
            }
            w.textElement("t", run, random.bounded(2) ? preserve : Writer::Attributes{});
            w.end();
        }
        return;
    }
    w.textElement("t", text, random.bounded(3) == 0 ? preserve : Writer::Attributes{});
    if (form == 2) {
        w.start("rPh", {{"sb", QStringLiteral("0")}, {"eb", QStringLiteral("1")}});
        w.textElement("t", QStringLiteral("ヨミ & zhang"));
        w.end();
        w.start("phoneticPr", {{"fontId", QStringLiteral("1")}, {"type", QStringLiteral("noConversion")}},
                true);
    }
}

void writeCell(Writer &w, QRandomGenerator &random, int rowIndex, int column, const QString &text,
               int previousColumn, QList<SharedItem> &shared)
{
    Writer::Attributes attributes;
    // Under ImpliedPositions, r is often left out when the cell directly follows the previous one.
    if (!(w.has(ImpliedPositions) && column == previousColumn + 1 && random.bounded(3) != 0))
        attributes.append({"r", columnName(column) + QString::number(rowIndex + 1)});
    if ((w.has(CellTypes) || w.has(AttributeForms)) && random.bounded(3) == 0)
        attributes.append({"s", QString::number(random.bounded(4))});
    if (column == 12) {
        // A number in a column nobody reads.
        w.start("c", attributes);
        // Column M's number lands in a slot that neither reading uses.
        w.textElement("v", QStringLiteral("3.5"));
        w.end();
        return;
    }
    // 0 inline, 1 inline runs, 2 inline with a reading, 3 shared, 4 formula.
    int form = column == 1 ? 3 : 0;
    // Without CellTypes, the department is always shared and every other column inline.
    if (w.has(CellTypes))
        form = int(random.bounded(5));
    // An empty text may become a cell with no value, written either self-closing or as an empty
    // pair of tags.
    if (text.isEmpty() && w.has(CellTypes) && random.bounded(2)) {
        if (random.bounded(2))
            w.start("c", attributes, true);
        else {
            w.start("c", attributes);
            w.end();
        }
        return;
    }
    if (form <= 2) {
        attributes.append({"t", QStringLiteral("inlineStr")});
        w.start("c", attributes);
        w.start("is", {});
        writeStringItem(w, random, text, form);
        w.end();
        w.end();
    } else if (form == 3) {
        attributes.append({"t", QStringLiteral("s")});
        // The v holds the position of the new item in shared, which is its index in the shared
        // strings.
        shared.append({text, w.has(CellTypes) ? int(random.bounded(3)) : 0});
        w.start("c", attributes);
        w.textElement("v", QString::number(shared.size() - 1));
        w.end();
    } else {
        attributes.append({"t", QStringLiteral("str")});
        w.start("c", attributes);
        // A formula whose cached result in v is the text; the formula itself holds markup
        // characters that need escaping.
        w.textElement("f", QStringLiteral("CONCAT(\"a\",\"<b>\")&\"\""));
        w.textElement("v", text);
        w.end();
    }
}

Encoding pickEncoding(QRandomGenerator &random, quint32 kinds, bool utf8Only)
{
    // A part due for damage stays UTF-8, because safe points and cut offsets are counted in UTF-8
    // bytes.
    if (!(kinds & Encodings) || utf8Only || random.bounded(3) == 0)
        return Encoding::Utf8;
    static const Encoding others[] = {Encoding::Utf16Le,         Encoding::Utf16Be, Encoding::Utf16LeDeclared,
                                      Encoding::Utf16BeDeclared, Encoding::Latin1,  Encoding::Ascii};
    return others[random.bounded(6)];
}

struct Written
{
    QByteArray text;
    QList<qsizetype> safe;
    qsizetype rootStart = 0;
    qsizetype rootEnd = 0;
};

Written finish(Writer &w)
{
    // Safe points and the root span are shifted by the byte order mark that document() adds.
    Written written;
    written.text = w.document();
    for (qsizetype point : w.safePoints())
        written.safe.append(point + w.offset());
    written.rootStart = w.rootStart() + w.offset();
    written.rootEnd = w.rootEnd() + w.offset();
    return written;
}

Written writeWorksheet(QRandomGenerator &random, quint32 kinds, Encoding encoding, const Model &model,
                       QList<SharedItem> &shared, QList<QPair<QString, QString>> &relationships)
{
    Writer w(random, kinds, encoding, kMain);
    w.prolog();
    Writer::Attributes rootAttributes;
    // The Markup Compatibility declarations appear only under Prefixes, and the x14ac row
    // attribute only when they are present.
    const bool compatibility = w.has(Prefixes) && random.bounded(2);
    if (compatibility) {
        rootAttributes.append({"xmlns:mc", QString::fromUtf8(kMarkupCompatibility)});
        rootAttributes.append({"xmlns:x14ac", QString::fromUtf8(kX14ac)});
        rootAttributes.append({"mc:Ignorable", QStringLiteral("x14ac")});
    }
    w.start("worksheet", rootAttributes);
    if (w.has(AroundLinks)) {
        w.start("sheetPr", {});
        w.start("pageSetUpPr", {{"fitToPage", QStringLiteral("1")}}, true);
        w.end();
    }
    // The dimension covers A1 down to the last model row.
    w.start("dimension", {{"ref", QStringLiteral("A1:K%1").arg(model.rows.back().index + 1)}}, true);
    if (w.has(AroundLinks)) {
        w.start("sheetViews", {});
        w.start("sheetView", {{"tabSelected", QStringLiteral("1")}, {"workbookViewId", QStringLiteral("0")}});
        w.start("selection", {{"activeCell", QStringLiteral("A4")}, {"sqref", QStringLiteral("A4")}}, true);
        w.end();
        w.end();
        w.start("sheetFormatPr", {{"defaultRowHeight", QStringLiteral("15")}}, true);
        w.start("cols", {});
        w.start(
            "col",
            {{"min", QStringLiteral("1")}, {"max", QStringLiteral("1")}, {"width", QStringLiteral("12.5")}},
            true);
        w.end();
    }
    w.start("sheetData", {});
    int previousRow = -1;
    for (const RowModel &row : model.rows) {
        Writer::Attributes attributes;
        // Under ImpliedPositions, r is often left out for a row directly after the previous one.
        if (!(w.has(ImpliedPositions) && row.index == previousRow + 1 && random.bounded(3) != 0))
            attributes.append({"r", QString::number(row.index + 1)});
        if (random.bounded(2))
            attributes.append({"spans", QStringLiteral("1:11")});
        if (w.has(AttributeForms) && random.bounded(2)) {
            attributes.append({"ht", QStringLiteral("15.75")});
            attributes.append({"customHeight", QStringLiteral("1")});
        }
        if (compatibility && random.bounded(2))
            attributes.append({"x14ac:dyDescent", QStringLiteral("0.25")});
        previousRow = row.index;
        w.start("row", attributes);
        int previousColumn = -1;
        for (const auto &cell : row.cells) {
            writeCell(w, random, row.index, cell.first, cell.second, previousColumn, shared);
            previousColumn = cell.first;
        }
        w.end();
    }
    w.end(); // sheetData
    if (w.has(AroundLinks)) {
        w.start("mergeCells", {{"count", QStringLiteral("1")}});
        w.start("mergeCell", {{"ref", QStringLiteral("A1:K1")}}, true);
        w.end();
        w.start("conditionalFormatting", {{"sqref", QStringLiteral("B4:B9")}});
        w.start("cfRule", {{"type", QStringLiteral("containsText")},
                           {"priority", QStringLiteral("1")},
                           {"text", QStringLiteral("部 & <室>")}});
        w.textElement("formula", QStringLiteral("NOT(ISERROR(SEARCH(\"部\",B4)))"));
        w.end();
        w.end();
    }
    if (!model.links.isEmpty() || (w.has(AroundLinks) && random.bounded(2))) {
        w.start("hyperlinks", {});
        if (w.has(AroundLinks) && random.bounded(2))
            w.start("hyperlink",
                    {{"ref", QStringLiteral("A4")},
                     {"location", QStringLiteral("'签到'!A1")},
                     {"display", QStringLiteral("名单")}},
                    true);
        for (const auto &link : model.links) {
            // Ids are numbered by how many relationships exist so far, which keeps every id
            // unique.
            const QString id = w.has(AroundLinks) && random.bounded(2)
                                   ? QStringLiteral("link%1").arg(relationships.size() + 7)
                                   : QStringLiteral("rId%1").arg(relationships.size() + 1);
            relationships.append({id, link.second});
            // The link sits in column F of its row; "r:id" takes the chosen relationships prefix.
            Writer::Attributes attributes{{"ref", QStringLiteral("F%1").arg(link.first + 1)}, {"r:id", id}};
            if (w.has(AroundLinks) && random.bounded(2)) {
                attributes.append({"display", QStringLiteral("查看 & 图片")});
                attributes.append({"tooltip", QStringLiteral("\"点\" <看>")});
            }
            if (w.has(AroundLinks) && random.bounded(3) == 0) {
                w.start("hyperlink", attributes);
                w.end();
            } else {
                w.start("hyperlink", attributes, true);
            }
        }
        // A link to an id with no relationship, which both readers must ignore.
        if (w.has(AroundLinks) && random.bounded(2))
            w.start("hyperlink", {{"ref", QStringLiteral("G4")}, {"r:id", QStringLiteral("rId404")}}, true);
        w.end();
    }
    if (w.has(AroundLinks)) {
        w.start("pageMargins",
                {{"left", QStringLiteral("0.7")},
                 {"right", QStringLiteral("0.7")},
                 {"top", QStringLiteral("0.75")},
                 {"bottom", QStringLiteral("0.75")},
                 {"header", QStringLiteral("0.3")},
                 {"footer", QStringLiteral("0.3")}},
                true);
        w.start("extLst", {});
        w.start("ext", {{"uri", QStringLiteral("{78C0D931-6437-407d-A8EE-F0AAD7539E65}")},
                        {"xmlns:x14",
                         QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2009/9/main")}});
        w.start("x14:conditionalFormattings", {}, true);
        w.end();
        w.end();
    }
    w.end(); // worksheet
    return finish(w);
}

Written writeSharedStrings(QRandomGenerator &random, quint32 kinds, Encoding encoding,
                           const QList<SharedItem> &shared)
{
    Writer w(random, kinds, encoding, kMain);
    w.prolog();
    // With no items, the table is sometimes a single self-closing sst element.
    const bool empty = shared.isEmpty() && random.bounded(2);
    w.start("sst",
            {{"count", QString::number(shared.size())}, {"uniqueCount", QString::number(shared.size())}},
            empty);
    if (!empty) {
        for (const SharedItem &item : shared) {
            w.start("si", {});
            writeStringItem(w, random, item.text, item.form);
            w.end();
        }
        w.end();
    }
    return finish(w);
}

Written writeRelationships(QRandomGenerator &random, quint32 kinds, Encoding encoding,
                           const QList<QPair<QString, QString>> &relationships)
{
    Writer w(random, kinds, encoding, kPackageRelationships);
    w.prolog();
    w.start("Relationships", {});
    for (const auto &relationship : relationships) {
        // A drawing relationship among the hyperlinks; readers must skip it by its Type.
        if (w.has(AroundLinks) && random.bounded(3) == 0)
            w.start("Relationship",
                    {{"Id", QStringLiteral("rId900")},
                     {"Type", QString::fromUtf8(kRelationships + "/drawing")},
                     {"Target", QStringLiteral("../drawings/drawing1.xml")}},
                    true);
        w.start("Relationship",
                {{"Id", relationship.first},
                 {"Type", QString::fromUtf8(kRelationships + "/hyperlink")},
                 {"Target", relationship.second},
                 {"TargetMode", QStringLiteral("External")}},
                true);
    }
    w.end();
    return finish(w);
}

} // namespace

Variant generate(quint64 seed)
{
    // The 64-bit seed is split into two 32-bit words, so the same seed always gives the same
    // variant.
    const quint32 seeds[] = {quint32(seed), quint32(seed >> 32)};
    QRandomGenerator random(seeds);
    Variant variant;
    // Shapes 0 to 19 are damaged with a random mask, 20 to 29 plain, 30 to 59 a single kind, and
    // the rest a random mask.
    const int shape = int(random.bounded(100));
    variant.damaged = shape < 20;
    if (!variant.damaged && shape < 30)
        variant.kinds = 0;
    else if (!variant.damaged && shape < 60)
        variant.kinds = 1u << random.bounded(10);
    else
        variant.kinds = random.generate() & AllKinds;

    // Expected rows come from the model before writing, whether or not damage follows.
    const Model model = makeModel(random);
    variant.rows = model.expected;
    // The damaged part, if any: 0 the worksheet, 1 the strings, 2 the links.
    const int damagedPart = !variant.damaged ? -1 : random.bounded(10) < 7 ? 0 : random.bounded(2) ? 1 : 2;

    // damagedPart, drawn just above, picks the worksheet 7 times in 10 and otherwise splits evenly
    // between strings and links.
    QList<SharedItem> shared;
    QList<QPair<QString, QString>> relationships;
    Written worksheet =
        writeWorksheet(random, variant.kinds, pickEncoding(random, variant.kinds, damagedPart == 0), model,
                       shared, relationships);
    Written strings = writeSharedStrings(random, variant.kinds,
                                         pickEncoding(random, variant.kinds, damagedPart == 1), shared);
    Written links;
    // A links part is written when links exist, and otherwise half the time as an empty
    // Relationships.
    if (!relationships.isEmpty() || random.bounded(2))
        links = writeRelationships(random, variant.kinds,
                                   pickEncoding(random, variant.kinds, damagedPart == 2), relationships);

    if (variant.damaged) {
        // If the links part was chosen but never written, the strings are damaged instead.
        Written &part = damagedPart == 0                           ? worksheet
                        : damagedPart == 1 || links.text.isEmpty() ? strings
                                                                   : links;
        const char *partName = &part == &worksheet ? "worksheet"
                               : &part == &strings ? "shared strings"
                                                   : "links";
        // Each is fatal wherever it goes between markup. A section left open
        // ("<!-- x") is not: a later one's end would close it; cutting the
        // part short leaves such ones open.
        static const char *const snippets[] = {"&bogus;",
                                               "&#xD800;",
                                               "&#0;",
                                               "&#x110000;",
                                               "&#;",
                                               "& ",
                                               "\x01",
                                               "\xFF",
                                               "\xC0\xAF",
                                               "\xED\xA0\x80",
                                               "]]>",
                                               "<!-- a -- b -->",
                                               "<?xml version=\"1.0\"?>",
                                               "</zz>",
                                               "<a b=\"1\" b=\"2\"/>",
                                               "<a b=\"<\"/>",
                                               "<a b=1/>",
                                               "<a\x01/>",
                                               "<1a/>",
                                               "<a></b>",
                                               "<a b=\"1\"c=\"2\"/>",
                                               "<!DOCTYPE a>",
                                               "<a>",
                                               "<a b=\"&#1;\"/>"};
        // The number of snippets.
        constexpr int snippetCount = int(sizeof snippets / sizeof *snippets);
        if (part.safe.isEmpty() || random.bounded(5) == 0) {
            // The cut falls strictly inside the root: with rootStart 40 and rootEnd 500, at lies
            // from 41 to 499.
            const qsizetype at = part.rootStart + 1 + random.bounded(int(part.rootEnd - part.rootStart - 1));
            variant.damage = QStringLiteral("%1 cut at byte %2").arg(QLatin1String(partName)).arg(at);
            part.text.truncate(at);
        } else {
            const qsizetype at = part.safe[random.bounded(int(part.safe.size()))];
            const char *snippet = snippets[random.bounded(snippetCount)];
            // The snippet is percent-encoded so that control and non-UTF-8 bytes print readably.
            variant.damage = QLatin1String(partName) + QStringLiteral(": ") +
                             QString::fromLatin1(QByteArray(snippet).toPercentEncoding()) +
                             QStringLiteral(" at byte ") + QString::number(at);
            part.text.insert(at, snippet);
        }
    }
    // links.text is empty when no links part was written, so package() leaves the sheet
    // relationships out.
    variant.sheet = {worksheet.text, links.text, strings.text};
    return variant;
}

} // namespace SheetVariants

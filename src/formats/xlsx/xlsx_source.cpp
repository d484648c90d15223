#include "xlsx_source.h"

#include "xlsx_hyperlinks.h"
#include "xlsx_package.h"
#include "xlsx_relationships.h"
#include "xlsx_shared_strings.h"
#include "xlsx_sheet.h"
#include "xlsx_styles.h"
#include "xlsx_workbook.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

using namespace Xlsx;

namespace {

// At most five bytes.
char *appendNumber(char *out, quint32 value)
{
    while (value >= 0x80) {
        *out++ = char(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

quint32 takeNumber(const char *&p)
{
    quint32 value = 0;
    int shift = 0;
    while (static_cast<unsigned char>(*p) & 0x80) {
        value |= quint32(static_cast<unsigned char>(*p++) & 0x7F) << shift;
        shift += 7;
    }
    value |= quint32(static_cast<unsigned char>(*p++)) << shift;
    return value;
}

} // namespace

// The store starts small for a small sheet and grows chunk by chunk.
constexpr size_t kFirstStoreChunk = 64 * 1024;
constexpr size_t kStoreChunk = 4 * 1024 * 1024;

constexpr quint32 kNotConverted = std::numeric_limits<quint32>::max();

XlsxSource::XlsxSource() = default;

XlsxSource::~XlsxSource()
{
    // The reader beside uses the members.
    if (m_besideReader.joinable())
        m_besideReader.join();
}

bool XlsxSource::open(QByteArray fileData)
{
    m_fileData = std::move(fileData);
    m_package = std::make_unique<Package>();
    if (!m_package->open(m_fileData))
        return false;
    const Package &package = *m_package;

    std::string workbookPart = "xl/workbook.xml";
    RelationshipsReader packageRelationships;
    if (package.parse("_rels/.rels", packageRelationships)) {
        if (const Relationship *main = packageRelationships.byType("/officeDocument"))
            workbookPart = resolvePartName(std::string(), main->target);
    }

    WorkbookReader workbook;
    RelationshipsReader workbookRelationships;
    if (!package.parse(workbookPart, workbook) ||
        !package.parse(relationshipsPartOf(workbookPart), workbookRelationships) ||
        workbook.sheetRelationIds.empty())
        return false;
    m_date1904 = workbook.date1904;

    const int sheetCount = int(workbook.sheetRelationIds.size());
    const int active = workbook.activeTab >= 0 && workbook.activeTab < sheetCount ? workbook.activeTab : 0;
    const Relationship *sheetRelationship = workbookRelationships.byId(workbook.sheetRelationIds[active]);
    if (!sheetRelationship)
        return false;
    const std::string sheetPart = resolvePartName(workbookPart, sheetRelationship->target);

    if (const Relationship *styles = workbookRelationships.byType("/styles")) {
        StylesReader reader;
        if (package.parse(resolvePartName(workbookPart, styles->target), reader)) {
            m_styleKinds.reserve(reader.cellFormatIds.size());
            for (int id : reader.cellFormatIds) {
                const auto custom = reader.customKinds.constFind(id);
                m_styleKinds.push_back(custom != reader.customKinds.cend() ? *custom
                                                                           : builtInNumberFormatKind(id));
            }
        }
    }

    // The sheet's relationships (about half as much text as the cell data
    // when every row has a photo link) are read beside the sheet, which
    // shortens the wait where a second processor is free: the links are
    // needed only once the cell data has been read. The second thread needs
    // its own handle on the package.
    const std::string relationshipsPart = relationshipsPartOf(sheetPart);
    const bool hasRelationships = package.contains(relationshipsPart);
    const Relationship *strings = workbookRelationships.byType("/sharedStrings");
    const std::string stringsPart = strings ? resolvePartName(workbookPart, strings->target) : std::string();
    m_relationships = std::make_unique<SheetRelationshipsReader>();
    m_besideOk = !hasRelationships;
    if (hasRelationships) {
        m_besidePackage = std::make_unique<Package>();
        if (!m_besidePackage->open(m_fileData))
            return false;
        const auto read = [this, relationshipsPart] {
            m_besideOk = m_relationships->read(*m_besidePackage, relationshipsPart);
        };
        try {
            m_besideReader = std::jthread(read);
        } catch (const std::system_error &) {
            read();
        }
    }

    m_sheet = std::make_unique<SheetReader>();
    bool ok = m_sheet->open(package, sheetPart);
    if (ok && m_sheet->dimensionLastRow() < 0) {
        // Only a sheet without a dimension is walked for its last row.
        SheetReader counter;
        counter.open(package, sheetPart);
        std::vector<Cell> cells;
        int rowIndex = 0;
        while (counter.next(0, cells, rowIndex) == SheetReader::Step::Row)
            m_usedRowCount = std::max(m_usedRowCount, rowIndex + 1);
    } else if (ok) {
        m_usedRowCount = m_sheet->dimensionLastRow();
    }
    // The cell data is scanned while the next of it is inflated, where a
    // second processor is there; the package is then the inflater's.
    if (ok && std::thread::hardware_concurrency() > 1)
        m_sheet->inflateOnThread();
    // The strings are needed from the first row on; they are read here,
    // with a handle of their own, while the cell data is inflated ahead.
    if (ok && !stringsPart.empty()) {
        Package stringsPackage;
        ok = stringsPackage.open(m_fileData) &&
             readSharedStrings(stringsPackage, stringsPart, m_sharedStrings);
    }
    if (!ok) {
        if (m_besideReader.joinable())
            m_besideReader.join();
        return false;
    }
    return true;
}

bool XlsxSource::readAhead()
{
    if (m_readAhead)
        return true;
    m_readAhead = true;

    // The cell data is read to its end now, the wanted columns of each row
    // kept in a compact form, because the hyperlinks follow it.
    std::vector<Cell> cells;
    int rowIndex = 0;
    SheetReader::Step step = SheetReader::Step::End;
    StoreChunk *store = nullptr;
    while (!m_finished &&
           (step = m_sheet->next(m_wantedColumns, cells, rowIndex)) == SheetReader::Step::Row) {
        // Row number and count, then per cell column, type, style, size
        // and the value.
        size_t need = 6;
        for (const Cell &cell : cells)
            need += 12 + cell.value.size();
        if (!store || store->capacity - store->size < need) {
            const size_t capacity =
                std::max(need, store ? std::min(store->capacity * 2, kStoreChunk) : kFirstStoreChunk);
            m_store.push_back({std::unique_ptr<char[]>(new (std::nothrow) char[capacity]), 0, capacity});
            store = &m_store.back();
            if (!store->data) {
                // Out of memory: the rows read so far are handed out, the
                // rest is reported as damage would be.
                m_store.pop_back();
                step = SheetReader::Step::Damaged;
                break;
            }
        }
        char *const start = store->data.get() + store->size;
        char *out = appendNumber(start, quint32(rowIndex));
        char *const count = out++;
        *count = 0;
        for (const Cell &cell : cells) {
            if (!isWanted(cell.column))
                continue;
            ++*count;
            *out++ = char(cell.column);
            *out++ = char(cell.type);
            out = appendNumber(out, quint32(cell.style));
            out = appendNumber(out, quint32(cell.value.size()));
            if (!cell.value.empty()) // an empty value may have no text to point into
                std::memcpy(out, cell.value.data(), cell.value.size());
            out += cell.value.size();
        }
        store->size += size_t(out - start);
    }
    m_storedDamage = m_finished ? m_damaged : step == SheetReader::Step::Damaged;

    // The hyperlinks after the cell data are read while the relationships
    // may still be read beside, then looked up.
    std::vector<PendingHyperlink> pending;
    const bool tailOk =
        m_sheet->readTail([&pending](const PendingHyperlink &link) { pending.push_back(link); });
    if (m_besideReader.joinable())
        m_besideReader.join();
    if (tailOk && m_besideOk) {
        // A target is converted once, the links to it share its text.
        std::vector<quint32> converted(m_relationships->count(), kNotConverted);
        m_hyperlinks.reserve(pending.size());
        for (const PendingHyperlink &link : pending) {
            HyperlinkRange range = link.range;
            const SheetRelationshipsReader::Span span =
                link.id.empty() ? SheetRelationshipsReader::Span() : m_relationships->find(link.id);
            if (span.valid) {
                quint32 &address = converted[span.ordinal];
                if (address == kNotConverted) {
                    const std::string_view target = m_relationships->target(span);
                    address = appendAddress(QString::fromUtf8(target.data(), qsizetype(target.size())));
                }
                range.address = address;
            } else if (!link.location.empty()) {
                range.address =
                    appendAddress(QString::fromUtf8(link.location.data(), qsizetype(link.location.size())));
            } else {
                continue;
            }
            m_hyperlinks.push_back(range);
        }
    }
    m_sheet.reset();
    m_package.reset();
    m_besidePackage.reset();
    m_fileData = QByteArray();
    if (!tailOk || !m_besideOk)
        return false;
    m_relationships.reset();
    m_storeChunk = 0;
    m_storeAt = 0;
    return true;
}

bool XlsxSource::readRow(SheetRow &row)
{
    if (m_readAhead)
        return readStoredRow(row);
    if (m_finished)
        return false;
    std::vector<Cell> &cells = m_cells;
    int rowIndex = 0;
    const SheetReader::Step step = m_sheet->next(m_wantedColumns, cells, rowIndex);
    if (step != SheetReader::Step::Row) {
        // A row cut short by the damage is not handed out.
        m_damaged = step == SheetReader::Step::Damaged;
        m_finished = true;
        return false;
    }
    clearWanted(row);
    row.index = rowIndex;
    for (const Cell &cell : cells) {
        if (isWanted(cell.column))
            row.texts[cell.column] = cellText(cell.type, cell.style, cell.value);
    }
    return true;
}

bool XlsxSource::readStoredRow(SheetRow &row)
{
    while (m_storeChunk < m_store.size() && m_storeAt >= m_store[m_storeChunk].size) {
        // What has been handed out is not needed again.
        m_store[m_storeChunk].data.reset();
        ++m_storeChunk;
        m_storeAt = 0;
    }
    if (m_storeChunk == m_store.size()) {
        m_damaged = m_storedDamage;
        return false;
    }
    const StoreChunk &store = m_store[m_storeChunk];
    const char *p = store.data.get() + m_storeAt;
    clearWanted(row);
    row.index = int(takeNumber(p));
    const int count = static_cast<unsigned char>(*p++);
    for (int i = 0; i < count; ++i) {
        const int column = static_cast<unsigned char>(*p++);
        const auto type = static_cast<CellType>(*p++);
        const int style = int(takeNumber(p));
        const size_t size = takeNumber(p);
        if (isWanted(column))
            row.texts[column] = cellText(type, style, std::string_view(p, size));
        p += size;
    }
    m_storeAt = size_t(p - store.data.get());
    return true;
}

QString XlsxSource::cellText(CellType type, int style, std::string_view value) const
{
    const NumberFormatKind kind =
        size_t(style) < m_styleKinds.size() ? m_styleKinds[size_t(style)] : NumberFormatKind::General;
    switch (type) {
    case CellType::SharedString: {
        size_t index = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), index);
        if (result.ec != std::errc() || index >= m_sharedStrings.size())
            return QString();
        return m_sharedStrings[index];
    }
    case CellType::Number:
        if (value.empty())
            return QString();
        return numberText(value, kind, m_date1904);
    case CellType::Boolean:
        if (value.empty())
            return QString();
        return value == "1" || value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::IsoDate: {
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        if (kind == NumberFormatKind::General || text.size() < 10)
            return text;
        const QString date = text.left(10);
        const qsizetype t = text.indexOf(u'T');
        const QString time = t >= 0 ? text.mid(t + 1, 8) : QStringLiteral("00:00:00");
        if (kind == NumberFormatKind::Date)
            return date;
        if (kind == NumberFormatKind::Time)
            return time;
        return date + u' ' + time;
    }
    case CellType::InlineString:
    case CellType::FormulaString:
        return decodeEscapes(QString::fromUtf8(value.data(), qsizetype(value.size())));
    case CellType::Error:
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    }
    return QString();
}

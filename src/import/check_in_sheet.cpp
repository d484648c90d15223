/*
 * Opens a check-in workbook or another system's punch log and hands its rows out one at a time.
 * open() maps the file and gets a SheetSource from TableFile, and checkHeader() must run before
 * nextRow(). If row 3 holds the eleven titles, it sets up a cursor that streams sheet rows from
 * row 4, with a sweep over the hyperlinks for the photos. Otherwise the whole file is read through
 * a PunchLayout, or as a terminal log, into m_reading, and nextRow() hands out rows built once
 * from those punches. Every failure is stored through fail(), and close() resets all state between
 * files.
 */
#include "check_in_sheet.h"

#include "attlog_source.h"
#include "punch_log.h"
#include "roster.h"
#include "sheet_source.h"
#include "table_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// These are 0-based row indices as SheetRow::index gives them.
constexpr int kTitleRow = 0;        // row 1
constexpr int kHeaderRow = 2;       // row 3
constexpr int kFirstDataRow = 3;    // row 4
// m_columns follows requiredTitles(): indices 0 to 4 are the text titles and 5 to 10 are 图1 to 图6.
constexpr int kTextColumnCount = 5; // name, department, date, time, remark come before the photos
constexpr int kPhotoCount = 6;

} // namespace

// These are the rows checkHeader() has already pulled from the source while looking for titles.
// readThroughLayout() feeds them to take() before reading on, so none of them is lost.
struct CheckInSheet::SeenRows
{
    std::vector<SheetRow> rows; // in file order, every column current
};

// pending holds a row that has been read but not yet handed out. nextRow is the 0-based index the
// next data row must have.
struct CheckInSheet::Cursor
{
    SheetRow pending;
    bool hasPending = false;
    int nextRow = kFirstDataRow;

    // Hyperlinks ordered by first row, and those whose rows have begun but
    // not ended; the file order decides between overlapping ones.
    std::vector<quint32> linksByRow;
    // This is the position in linksByRow of the first link not yet moved to activeLinks.
    size_t nextLink = 0;
    std::vector<quint32> activeLinks;
};

// The owned objects are made here, and close() empties them rather than freeing them. layout() and
// punchReading() can therefore always dereference them.
CheckInSheet::CheckInSheet()
    : m_punchOptions(std::make_unique<PunchOptions>())
    , m_layout(std::make_unique<PunchLayout>())
    , m_reading(std::make_unique<PunchLog::Reading>())
{
}

PunchLog::Reading &CheckInSheet::punchReading()
{
    return *m_reading;
}

CheckInSheet::~CheckInSheet() = default;

void CheckInSheet::setPunchOptions(const PunchOptions &options)
{
    *m_punchOptions = options;
}

const PunchLayout &CheckInSheet::layout() const
{
    return *m_layout;
}

// The order is relied on: m_columns uses the same indices, and the first five are read as text
// while the rest are photo links.
const QStringList &CheckInSheet::requiredTitles()
{
    static const QStringList titles{
        QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期"), QStringLiteral("时间"),
        QStringLiteral("备注"), QStringLiteral("图1"),  QStringLiteral("图2"),  QStringLiteral("图3"),
        QStringLiteral("图4"),  QStringLiteral("图5"),  QStringLiteral("图6"),
    };
    return titles;
}

void CheckInSheet::fail(const QString &title, const QString &message)
{
    m_errorTitle = title;
    m_errorMessage = message;
}

// The roster is loaded on first use and kept in the options, so later calls do not read the data
// folder again. A roster already set through setPunchOptions is used as it is.
const Roster &CheckInSheet::punchRoster()
{
    if (!m_punchOptions->roster)
        m_punchOptions->roster = std::make_shared<const Roster>(RosterStore::load(m_punchOptions->dataFolder).numbers());
    return *m_punchOptions->roster;
}

bool CheckInSheet::open(const QString &path)
{
    // Closing first means a failed open leaves nothing behind from the previous file.
    close();
    m_errorTitle.clear();
    m_errorMessage.clear();

    // Mapped rather than read: the sources only read the bytes, and a large
    // workbook is then not copied in memory once more.
    QByteArray data;
    auto file = std::make_unique<QFile>(path);
    const bool readable = file->open(QIODevice::ReadOnly);
    if (readable) {
        const qint64 size = file->size();
        // An empty file cannot be mapped, and a failed mapping falls back to readAll().
        // fromRawData does not copy, so the QFile must outlive the source: m_file keeps it, and
        // with it the mapping, alive.
        if (uchar *mapped = size > 0 ? file->map(0, size) : nullptr)
            data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size));
        else
            data = file->readAll();
    }

    TableFile table = TableFile::open(data, path);
    std::unique_ptr<SheetSource> source = std::move(table.source);

    // This is taken before data is moved into the source.
    const bool empty = data.isEmpty();
    // The tests run in order, and readability comes first because an unreadable file also leaves
    // data empty. Example: a readable text file that no source accepts and that is not binary gets
    // "不是 Excel 工作簿".
    if (!source || !source->open(std::move(data))) {
        // The specified line, then which file and what is wrong with it.
        const QString why =
            !readable ? QStringLiteral("无法读取该文件（不存在或没有读取权限）")
            : empty   ? QStringLiteral("文件是空的")
            : table.binary ? QStringLiteral("不是 Excel 工作簿（.xls 或 .xlsx），也不是文本表格或打卡记录")
            : !source ? QStringLiteral("不是 Excel 工作簿（.xls 或 .xlsx）")
                      : QStringLiteral("工作簿已损坏，读不出其中的工作表");
        fail(QStringLiteral("错误"),
             QStringLiteral("表格打开失败1：请重试！\n%1：%2")
                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why));
        return false;
    }
    // The QFile is kept only on success. On failure the unique_ptr drops it and its mapping.
    m_file = std::move(file);
    m_fileName = QFileInfo(path).fileName();
    m_source = std::move(source);
    m_kind = table.kind;
    m_cursor = std::make_unique<Cursor>();
    return true;
}

int CheckInSheet::usedRowCount() const
{
    return m_source ? m_source->usedRowCount() : 0;
}

bool CheckInSheet::checkHeader()
{
    // A second call returns the first result. With no source open it returns false.
    if (!m_source || m_headerChecked)
        return m_headerChecked;

    // -1 marks a title that has not been found.
    m_columns.fill(-1);
    // A terminal's log has no titles: its lines are punches.
    if (m_kind == TableKind::TerminalLog)
        return readTerminalLog();
    // Every column is read while the titles are still unknown.
    m_source->setWantedColumns((1u << kSheetColumnLimit) - 1);
    const QStringList &titles = requiredTitles();
    SheetRow &row = m_cursor->pending;
    SeenRows seen;
    // The source can skip rows, so the loop stops at row 3, or at the first row past it. A row
    // past row 3 is data, and it stays pending for nextRow().
    while (m_source->readRow(row)) {
        seen.rows.push_back(row);
        if (row.index == kTitleRow) {
            QStringList texts;
            for (const QString &text : row.texts) {
                if (!text.trimmed().isEmpty())
                    texts.append(text.trimmed());
            }
            m_titleRowText = texts.join(QLatin1Char(' '));
        }
        if (row.index < kHeaderRow)
            continue;
        if (row.index > kHeaderRow) {
            m_cursor->hasPending = true; // an empty header row; this one is data
            break;
        }
        // Spaces are removed before comparing, so "图 1" matches 图1.
        for (int column = 0; column < kSheetColumnLimit; ++column) {
            const QString text = QString(row.texts[column]).remove(QLatin1Char(' '));
            const qsizetype title = titles.indexOf(text);
            if (title >= 0)
                m_columns[title] = column; // left to right, so the rightmost stays
        }
        break;
    }

    // Example: row 3 has 图1 to 图6 but no 日期. That counts as our own layout, so it gets the
    // missing-title message instead of being tried as a foreign log.
    const bool allTitles = std::none_of(m_columns.cbegin(), m_columns.cend(), [](int c) { return c < 0; });
    // A photo title 图1 to 图6 in row 3 marks a sheet of our own layout: a
    // missing title there is reported as always.
    const bool ownLayout = allTitles || std::any_of(m_columns.cbegin() + kTextColumnCount, m_columns.cend(),
                                                    [](int c) { return c >= 0; });
    // A mapping given for other systems' files leaves our own sheets alone.
    if (m_punchOptions->layout && !allTitles)
        return readThroughLayout(*m_punchOptions->layout, seen);
    // A layout passed in the options is tried first, unless the sheet has all eleven titles.
    if (!ownLayout) {
        // Titles anywhere in the first rows: a punch log of another system.
        if (!m_cursor->hasPending || m_cursor->pending.index < kTitleSearchRows) {
            while (m_source->readRow(row)) {
                seen.rows.push_back(row);
                if (row.index >= kTitleSearchRows - 1)
                    break;
            }
        }
        QList<QStringList> firstRows;
        for (const SheetRow &r : seen.rows) {
            if (r.index >= kTitleSearchRows)
                break;
            // Rows the source skipped become empty lists, so a firstRows index equals a row index.
            // Example: rows 0 and 3 seen gives [row 0, {}, {}, row 3], which titleRow lookups rely
            // on.
            while (firstRows.size() < r.index)
                firstRows.append(QStringList());
            QStringList texts(r.texts.cbegin(), r.texts.cend());
            while (!texts.isEmpty() && texts.constLast().trimmed().isEmpty())
                texts.removeLast();
            firstRows.append(texts);
        }
        // The first layout found wins, in this order: built-in recognition, then saved layouts
        // whose title row matches, then the chooser.
        std::optional<PunchLayout> layout = PunchLayouts::recognise(firstRows);
        if (!layout) {
            for (const PunchLayout &saved : PunchLayoutStore(m_punchOptions->dataFolder).layouts()) {
                const int titleRow = saved.titleRow;
                if (titleRow >= 0 && titleRow < firstRows.size() &&
                    saved.matchesTitles(firstRows.at(titleRow))) {
                    layout = saved;
                    break;
                }
            }
        }
        if (!layout && m_punchOptions->chooser && !firstRows.isEmpty())
            layout = m_punchOptions->chooser->chooseLayout(m_fileName, firstRows);
        if (layout)
            return readThroughLayout(*layout, seen);
        // With no layout found, control falls through to the missing-title error, and the titles
        // that were found are appended to it.
        m_layoutUnknown = true;
        m_foundTitles = PunchLayouts::likelyTitles(firstRows);
    }

    if (!allTitles) {
        failOnMissingTitle();
        if (m_layoutUnknown && !m_foundTitles.isEmpty())
            m_errorMessage += QStringLiteral("\n未能识别的打卡记录格式，表中的标题：") +
                              m_foundTitles.join(QStringLiteral("、"));
        return false;
    }

    // Only the five text columns are read while streaming. The photo addresses come from the
    // source's hyperlinks, not from cell texts.
    quint32 wanted = 0;
    for (int title = 0; title < kTextColumnCount; ++title)
        wanted |= 1u << m_columns[title];
    m_source->setWantedColumns(wanted);
    if (!m_source->readAhead()) {
        fail(QStringLiteral("错误"), QStringLiteral("表格打开失败1：请重试！"));
        return false;
    }

    const std::vector<HyperlinkRange> &links = m_source->hyperlinks();
    // This sorts indices into links by first row. stable_sort keeps file order among links that
    // start on the same row, and fillPhotoLinks counts on that when it prefers the earlier link.
    // An ordered list skips the sort.
    std::vector<quint32> &order = m_cursor->linksByRow;
    order.resize(links.size());
    for (quint32 i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto byFirstRow = [&links](quint32 a, quint32 b) { return links[a].firstRow < links[b].firstRow; };
    if (!std::is_sorted(order.begin(), order.end(), byFirstRow))
        std::stable_sort(order.begin(), order.end(), byFirstRow);

    m_headerChecked = true;
    return true;
}

void CheckInSheet::failOnMissingTitle()
{
    const QStringList &titles = requiredTitles();
    // Only the first missing title, in requiredTitles() order, is reported.
    for (int title = 0; title < titles.size(); ++title) {
        if (m_columns[title] < 0) {
            fail(QStringLiteral("格式错误"),
                 QStringLiteral("签到表格式错误，读取失败：找不到 \"") + titles[title] +
                     QStringLiteral("\" ！请检查签到表是否为 .xls 格式或升级软件至最新版本。"));
            return;
        }
    }
}

bool CheckInSheet::readThroughLayout(const PunchLayout &layout, const SeenRows &seen)
{
    *m_layout = layout;
    // The lines above an export's titles often name its period
    // ("统计日期：2026-11-26 至 2026-12-25"), not only row 1.
    if (layout.titleRow > 0) {
        QStringList above;
        for (const SheetRow &r : seen.rows) {
            if (r.index >= layout.titleRow)
                break;
            for (const QString &text : r.texts) {
                if (!text.trimmed().isEmpty())
                    above.append(text.trimmed());
            }
        }
        m_titleRowText = above.join(QLatin1Char(' '));
    }
    // Columns A and B too: a total line says what it is there.
    quint32 wanted = 0b11;
    for (int column : layout.columns) {
        if (column >= 0 && column < kSheetColumnLimit)
            wanted |= 1u << column;
    }
    m_source->setWantedColumns(wanted);
    if (!m_source->readAhead()) {
        fail(QStringLiteral("错误"), QStringLiteral("表格打开失败1：请重试！"));
        return false;
    }

    // The photo cells' links by row and column (the first link wins).
    QHash<quint64, QString> photoLinks;
    // The key packs the row into the high bits and the column into the low 8 bits.
    const auto place = [](int r, int c) { return (quint64(quint32(r)) << 8) | quint32(c); };
    for (const HyperlinkRange &link : m_source->hyperlinks()) {
        for (int role = int(PunchRole::Photo1); role < kPunchRoleCount; ++role) {
            const int c = layout.columns[role];
            if (c < link.firstColumn || c > link.lastColumn)
                continue;
            // Each link covers at most 100000 rows here, which bounds the work when a range spans
            // whole columns.
            for (int r = link.firstRow; r <= link.lastRow && r - link.firstRow < 100000; ++r) {
                // A later range covering the same cell does not replace the first address.
                if (!photoLinks.contains(place(r, c)))
                    photoLinks.insert(place(r, c), m_source->hyperlinkAddress(link));
            }
        }
    }

    std::vector<PunchCells> cells;
    cells.reserve(size_t(qMax(0, m_source->usedRowCount())));
    const auto take = [&](const SheetRow &r) {
        // Rows up to and including the title row are not punches.
        if (r.index <= layout.titleRow)
            return;
        PunchCells p;
        p.sheetRow = r.index + 1;
        bool any = false;
        for (int role = 0; role < kPunchRoleCount; ++role) {
            const int c = layout.columns[role];
            if (c < 0 || c >= kSheetColumnLimit)
                continue;
            QString text = r.texts[c].trimmed();
            if (role >= int(PunchRole::Photo1)) {
                // A link, or the address written as text (as most exports do).
                const QString link =
                    photoLinks.isEmpty() ? QString() : photoLinks.value(place(r.index, c)).trimmed();
                text = !link.isEmpty()                                               ? link
                       : text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? text
                                                                                     : QString();
            }
            any = any || !text.isEmpty();
            p.cells[role] = std::move(text);
        }
        const auto filled = [&p](PunchRole role) { return !p.cells[int(role)].isEmpty(); };
        const bool person = filled(PunchRole::Name) || filled(PunchRole::Number);
        const bool when = filled(PunchRole::Date) || filled(PunchRole::Time) || filled(PunchRole::DateTime);
        // A row with content but no person or no date or time keeps its column A and B texts in
        // leading.
        if (any && (!person || !when))
            p.leading = QStringList{r.texts[0], r.texts[1]};
        if (any)
            cells.push_back(std::move(p));
    };
    // The rows seen during the title search come first, in file order, then the rest of the file.
    for (const SheetRow &r : seen.rows)
        take(r);
    SheetRow row;
    while (m_source->readRow(row)) {
        // Reading stops at the sheet's row limit.
        if (row.index >= kSheetRowLimit)
            break;
        take(row);
    }
    m_layoutDamaged = m_source->damaged();

    // If nothing in the file settles day-first against month-first, the file is refused instead of
    // guessed.
    const PunchLog::DateOrderDecision order = PunchLog::settleDateOrder(cells, layout, *m_punchOptions);
    if (order.undecided) {
        m_dateOrderUnknown = true;
        fail(QStringLiteral("日期格式"),
             QStringLiteral("“%1”中的日期（如“%2”）既可读作 日/月/年，也可读作 月/日/年，表中的数字无法区分，"
                            "未导入。请指定日期的顺序后再导入！")
                 .arg(m_fileName, order.example));
        return false;
    }
    *m_reading = PunchLog::read(cells, layout, order.order, m_fileIndex, m_fileName);
    return finishPunchReading(layout);
}

bool CheckInSheet::readTerminalLog()
{
    // The cast depends on a TerminalLog kind coming with an AttlogSource.
    const auto *log = static_cast<const AttlogSource *>(m_source.get());
    // These columns describe the sheet face: 工号, 姓名, 部门, 日期时间 at 0 to 3.
    PunchLayout layout;
    layout.titles = QStringList{QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                                QStringLiteral("日期时间")};
    layout.setColumn(PunchRole::Number, 0);
    layout.setColumn(PunchRole::Name, 1);
    layout.setColumn(PunchRole::Department, 2);
    layout.setColumn(PunchRole::DateTime, 3);
    *m_reading = PunchLog::Reading();
    m_reading->punches.reserve(log->lines().size());
    // The terminal names its persons by number; the roster gives their names.
    const Roster &roster = punchRoster();
    QHash<QString, RosterEntry> found;
    const AttlogSource::Line *previous = nullptr;
    RosterEntry entry;
    for (const AttlogSource::Line &line : log->lines()) {
        // A dateNumber of 0 marks a line that is no punch. It is listed as unreadable with its
        // text.
        if (line.dateNumber == 0) {
            m_reading->unreadable.append({m_fileName, line.line, QStringLiteral("行"), line.text});
            continue;
        }
        // Look-ups are cached per number in found. They are skipped entirely while consecutive
        // lines share a number, since entry still holds that number's result.
        if (!previous || previous->number != line.number) {
            auto it = found.constFind(line.number);
            if (it == found.constEnd())
                it = found.insert(line.number, RosterNumbers::lookUp(roster, line.number));
            entry = *it;
        }
        previous = &line;
        const RosterEntry *it = &entry;
        PunchLog::Punch p;
        p.number = line.number;
        // A roster entry with an empty name falls back to the number.
        p.name = it->name.isEmpty() ? line.number : it->name;
        p.department = it->department;
        p.dateNumber = line.dateNumber;
        p.second = line.second;
        p.file = m_fileIndex;
        p.line = line.line;
        m_reading->punches.push_back(std::move(p));
    }
    return finishPunchReading(layout);
}

bool CheckInSheet::finishPunchReading(const PunchLayout &layout)
{
    *m_layout = layout;
    // With no punches the file fails, and the message lists any lines that could not be read.
    if (m_reading->punches.empty()) {
        QString message = QStringLiteral("“%1”：表中没有打卡记录。").arg(m_fileName);
        if (!m_reading->unreadable.isEmpty())
            message +=
                QStringLiteral("\n以下各行无法读取：\n") + PunchLog::unreadableList(m_reading->unreadable);
        fail(QStringLiteral("错误"), message);
        return false;
    }
    // Logs that name their persons by number get the names and departments
    // they lack from the roster.
    m_unknownNumbers.clear();
    // The unknown numbers are collected afresh for this file.
    PunchLog::nameFromRoster(m_reading->punches, punchRoster(), m_unknownNumbers);
    // The rows are left unbuilt, so the caller may still take the punches out of punchReading()
    // before the first nextRow().
    m_layoutRows.clear();
    m_layoutRowsMade = false;
    m_layoutNext = 0;
    m_byLayout = true;
    m_headerChecked = true;
    return true;
}

bool CheckInSheet::nextRow(CheckInRow &row)
{
    if (!m_headerChecked || m_finished)
        return false;

    if (m_byLayout) {
        // The rows are built once, on the first call, from the punches moved out of m_reading.
        // Punches counted with an earlier one of their person are tallied in m_mergedPunches.
        if (!m_layoutRowsMade) {
            m_layoutRowsMade = true;
            PunchLog::Result result =
                PunchLog::makeRows(std::move(m_reading->punches), m_punchOptions->mergeSeconds);
            m_reading->punches.clear();
            m_layoutRows = std::move(result.rows);
            m_mergedPunches = result.merged;
        }
        if (m_layoutNext < m_layoutRows.size()) {
            row = std::move(m_layoutRows[m_layoutNext++]);
            return true;
        }
        m_finished = true;
        m_layoutRows.clear();
        // Damage is reported only after every readable row has been handed out.
        if (m_layoutDamaged) {
            m_damaged = true;
            fail(QStringLiteral("错误"),
                 QStringLiteral("打卡记录数据损坏：文件中有无法读取的内容，这些记录未统计。"
                                "请检查文件或重新导出后再导入！"));
        }
        return false;
    }

    Cursor &cursor = *m_cursor;
    // Rows with an index below nextRow are skipped. Example: pending is row 2 after a header check
    // that found no data row.
    for (;;) {
        if (!cursor.hasPending) {
            if (!m_source->readRow(cursor.pending)) {
                m_finished = true;
                if (m_source->damaged()) {
                    m_damaged = true;
                    fail(QStringLiteral("错误"),
                         QStringLiteral("签到表数据损坏：第%1行之后的内容无法读取，这些行未统计。"
                                        "请检查签到表或重新导出后再导入！")
                             .arg(cursor.nextRow));
                }
                return false;
            }
            cursor.hasPending = true;
        }
        if (cursor.pending.index >= cursor.nextRow)
            break;
        cursor.hasPending = false; // a row out of order; its place has passed
    }

    // A row the file leaves out has an empty name too.
    SheetRow &pending = cursor.pending;
    // A gap ends the data just as an empty name does. Example: rows 4, 5 and 7 stop after row 5.
    if (pending.index != cursor.nextRow || pending.texts[m_columns[0]].isEmpty()) {
        m_finished = true;
        return false;
    }
    if (pending.index >= kSheetRowLimit) {
        // No spreadsheet program writes this row; the file is damaged or
        // foreign, and its rows beyond are not counted.
        m_finished = true;
        m_damaged = true;
        fail(QStringLiteral("错误"),
             QStringLiteral("签到表超出行数上限：表格最多有%1行，第%1行之后的内容未统计。"
                            "请检查签到表或分成几个文件后再导入！")
                 .arg(kSheetRowLimit));
        return false;
    }

    row.sheetRow = pending.index + 1;
    // The texts are moved out because the pending row is dropped right after.
    row.name = std::move(pending.texts[m_columns[0]]);
    row.department = std::move(pending.texts[m_columns[1]]);
    row.date = std::move(pending.texts[m_columns[2]]);
    row.time = std::move(pending.texts[m_columns[3]]);
    row.remark = std::move(pending.texts[m_columns[4]]);
    fillPhotoLinks(pending.index, row);
    // This needs the date and time texts set just above.
    row.readDateAndTime();

    cursor.hasPending = false;
    ++cursor.nextRow;
    return true;
}

void CheckInSheet::fillPhotoLinks(int rowIndex, CheckInRow &row)
{
    Cursor &cursor = *m_cursor;
    const std::vector<HyperlinkRange> &links = m_source->hyperlinks();

    // Links become active once rows reach their first row and drop out after their last row. This
    // works only because handed-out row indices increase.
    while (cursor.nextLink < cursor.linksByRow.size() &&
           links[cursor.linksByRow[cursor.nextLink]].firstRow <= rowIndex)
        cursor.activeLinks.push_back(cursor.linksByRow[cursor.nextLink++]);
    std::erase_if(cursor.activeLinks, [&](quint32 link) { return links[link].lastRow < rowIndex; });

    for (int photo = 0; photo < kPhotoCount; ++photo) {
        const int column = m_columns[kTextColumnCount + photo];
        quint32 first = std::numeric_limits<quint32>::max();
        // The lowest index, the earliest in the file, wins among active links covering the photo
        // column.
        for (quint32 link : cursor.activeLinks) {
            if (link < first && links[link].firstColumn <= column && column <= links[link].lastColumn)
                first = link;
        }
        row.photoLinks[photo] = first == std::numeric_limits<quint32>::max()
                                    ? QString()
                                    : m_source->hyperlinkAddress(links[first]);
    }
}

// The punch options and file index survive close(). The error texts are cleared by open(), not
// here.
void CheckInSheet::close()
{
    m_cursor.reset();
    m_source.reset();
    m_kind = TableKind::None;
    m_file.reset();
    m_columns.fill(-1);
    m_headerChecked = false;
    m_finished = false;
    m_damaged = false;
    m_titleRowText.clear();
    m_byLayout = false;
    m_layoutUnknown = false;
    m_foundTitles.clear();
    m_mergedPunches = 0;
    m_unknownNumbers.clear();
    m_dateOrderUnknown = false;
    m_layoutRows.clear();
    m_layoutRowsMade = false;
    m_layoutNext = 0;
    m_layoutDamaged = false;
    if (m_layout)
        *m_layout = PunchLayout();
    if (m_reading)
        *m_reading = PunchLog::Reading();
}

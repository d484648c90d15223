/*
 * Keeps one reopened statistics file in memory and carries each correction typed into its summary
 * table over to the matching cell of an exported pay workbook. open() loads the file and drops
 * every workbook lookup and cell editor left from the previous file. applyEdit() checks the edit,
 * finds the workbook, opens or reuses a cell editor for that workbook's path, finds the
 * department's sheet and the person's row, and writes the cell. The changed cells stay in the
 * editors until writeBack() saves each modified workbook and then the statistics file.
 */
#include "statistics_file_edit.h"

#include "attendance_settings.h"
#include "gbk_text.h"
#include "pay_workbook.h"
#include "record_files.h"
#include "user_feedback.h"
#include "workbook_cell_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Both names looked for beside the statistics file end with this text; the department's file stem
// or the month prefix goes in front of it.
const QString kWorkbookSuffix = QStringLiteral("加班补扣表.xlsx");

void showError(UserFeedback &feedback, const QString &text, const QString &title = QStringLiteral("错误"))
{
    feedback.showMessage(title, text, MessageIcon::Error);
}

} // namespace

StatisticsFileSession::StatisticsFileSession() = default;
StatisticsFileSession::~StatisticsFileSession() = default;

QString StatisticsFileSession::departmentWorkbookName(const QString &department)
{
    // The department comes from the file's contents: the record files' safe
    // mapping keeps it a plain name inside the folder.
    return RecordFiles::departmentFileStem(department) + kWorkbookSuffix;
}

QString StatisticsFileSession::monthWorkbookName(const QString &statisticsFileName)
{
    // "2016年08月" is ten GBK bytes.
    return Gbk::leftBytes(statisticsFileName, 10) + kWorkbookSuffix;
}

// The file is read before any member changes, so a failed read leaves the previous file, its
// cached workbooks and its unsaved editors as they were. On success every workbook lookup and
// editor is dropped, because they belong to the old file's folder.
bool StatisticsFileSession::open(const QString &path, UserFeedback &feedback)
{
    std::optional<StatisticsFileContents> contents = StatisticsFile::read(path, feedback);
    if (!contents)
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    m_contents = std::move(*contents);
    m_unsaved = false;
    m_monthWorkbook.reset();
    m_chosenWorkbook.reset();
    m_departmentWorkbooks.clear();
    m_editors.clear();
    return true;
}

// The chosen workbook is marked as not per-department, so sheetFor looks up the department's sheet
// by name instead of taking the first sheet.
void StatisticsFileSession::useWorkbook(const QString &path)
{
    m_chosenWorkbook = Found{QFileInfo(path).absoluteFilePath(), false};
}

// Uses the same order as findWorkbook but reads only what is already cached. It never looks on
// disk and never asks the user, so it stays empty until an edit has found a workbook.
QString StatisticsFileSession::workbookPath(const QString &department) const
{
    if (m_chosenWorkbook)
        return m_chosenWorkbook->path;
    if (m_departmentWorkbooks.contains(department))
        return m_departmentWorkbooks.value(department).path;
    return m_monthWorkbook ? m_monthWorkbook->path : QString();
}

// The order is: the workbook set by useWorkbook, a department workbook already found, the
// department's own file beside the statistics file, the month workbook already found, the month
// file beside it, and last a file the user picks. A found department file is cached for that
// department only. The month file or the picked file is cached once and then serves every
// department without its own file. A "no" answer, no picker or an empty pick gives nothing and
// caches nothing.
std::optional<StatisticsFileSession::Found>
StatisticsFileSession::findWorkbook(const QString &department, UserFeedback &feedback, const WorkbookPicker &pick)
{
    if (m_chosenWorkbook)
        return m_chosenWorkbook;
    if (m_departmentWorkbooks.contains(department))
        return m_departmentWorkbooks.value(department);
    const QDir folder = QFileInfo(m_path).dir();
    const QString own = folder.filePath(departmentWorkbookName(department));
    if (QFileInfo(own).isFile()) {
        const Found found{own, true};
        m_departmentWorkbooks.insert(department, found);
        return found;
    }
    // This check comes only after the department's own file. A department with its own workbook
    // therefore never uses the month workbook, even when the month workbook is already known.
    if (m_monthWorkbook)
        return m_monthWorkbook;
    const QString month = folder.filePath(monthWorkbookName(QFileInfo(m_path).fileName()));
    if (QFileInfo(month).isFile()) {
        m_monthWorkbook = Found{month, false};
        return m_monthWorkbook;
    }
    // pick is tested after the question. With no picker the user is still asked, and a "yes" then
    // leads to nothing.
    if (feedback.askYesNo(QStringLiteral("设置表格路径"), QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？"))
        && pick) {
        const QString chosen = pick();
        if (!chosen.isEmpty()) {
            m_monthWorkbook = Found{QFileInfo(chosen).absoluteFilePath(), false};
            return m_monthWorkbook;
        }
    }
    return std::nullopt;
}

// Keeps one editor per workbook path for the whole session, so edits for several departments in
// the same workbook build up in one set of changed parts. A workbook that fails to open is not
// cached, so the next call tries again.
WorkbookCellEditor *StatisticsFileSession::editorFor(const QString &path)
{
    if (!m_editors.contains(path)) {
        auto editor = std::make_shared<WorkbookCellEditor>();
        if (!editor->open(path))
            return nullptr;
        m_editors.insert(path, editor);
    }
    return m_editors.value(path).get();
}

// A department's own workbook uses its first sheet whatever that sheet is called. Otherwise the
// sheet named exactly as the department is used. Failing that, a sheet named as the exporter's
// adjusted name, or starting with its first 24 characters, is accepted only when its A1 title
// starts with the department and ends with the workbook title text.
std::optional<int> StatisticsFileSession::sheetFor(WorkbookCellEditor &editor, const QString &department,
                                                    bool perDepartment)
{
    const QStringList names = editor.sheetNames();
    if (perDepartment)
        return names.isEmpty() ? std::nullopt : std::optional<int>(0);
    const qsizetype exact = names.indexOf(department);
    if (exact >= 0)
        return int(exact);
    // A department whose name the spreadsheet format does not allow was
    // exported under a changed name; its title row tells which sheet it is.
    const QString base = PayWorkbookWriter::sheetName(department);
    for (int i = 0; i < names.size(); ++i) {
        // The changed name, perhaps shortened to make room for " (2)".
        const QString &name = names.at(i);
        if (name != base && !name.startsWith(base.left(24)))
            continue;
        const QString title = editor.cellText(i, QStringLiteral("A1"));
        if (title.startsWith(department) && title.endsWith(QStringLiteral("加班补扣表")))
            return i;
    }
    return std::nullopt;
}

// Each refusal after the check puts the old text back into the table, so the table never shows a
// value the workbook did not take. Only a cell the editor wrote keeps the new text and marks the
// session unsaved.
bool StatisticsFileSession::applyEdit(const SummaryEditRequest &request, const AttendanceSettings &settings,
                                      UserFeedback &feedback, const WorkbookPicker &pick)
{
    SummaryTable &table = m_contents.table;
    SummaryEditRequest edit = request;
    if (!summaryEditAllowed(table, edit, feedback))
        return false;
    if (edit.newText == edit.oldText) {
        table.setText(edit.row, edit.column, edit.oldText); // "05" for "5" changes nothing
        return false;
    }
    const auto refuse = [&](const QString &text, const QString &title) {
        table.setText(edit.row, edit.column, edit.oldText);
        showError(feedback, text, title);
        return false;
    };

    const QString name = table.text(edit.row, 1);
    const QString department = table.text(edit.row, 2);
    // A department counts as an overnight department when its name occurs anywhere in that
    // setting's text. This decides which workbook column the table column maps to.
    const bool overnightDepartment = settings.text(QStringLiteral("通宵班编辑框")).contains(department);
    const QString column = payWorkbookColumn(edit.column, overnightDepartment);
    // A column the workbook does not have is refused before any workbook is
    // looked for: no question about a file that could not take the change.
    if (column.isEmpty())
        return refuse(QStringLiteral("修改失败：此项无需修改！"), QStringLiteral("错误"));

    const std::optional<Found> found = findWorkbook(department, feedback, pick);
    if (!found)
        return refuse(QStringLiteral("修改数据失败：未查找到需要修改的加班补扣表！"), QStringLiteral("修改失败"));
    WorkbookCellEditor *editor = editorFor(found->path);
    if (!editor) {
        // Forget it, so the next edit looks again.
        if (found->perDepartment)
            m_departmentWorkbooks.remove(department);
        else
            m_monthWorkbook.reset();
        return refuse(QStringLiteral("表格打开失败1：请重试！\n%1：无法打开这个加班补扣表（已损坏、不是 .xlsx/.xlsm "
                                     "工作簿，或没有读写权限）")
                          .arg(QDir::toNativeSeparators(found->path)),
                      QStringLiteral("错误"));
    }

    // A person listed twice in the department has a workbook row per listing.
    int occurrence = 0;
    // Counts earlier table rows with the same name and department. For example, a person's second
    // listing gives occurrence 1, so findRow returns the second matching row in the sheet.
    for (int r = SummaryTable::FirstPersonRow; r < edit.row; ++r) {
        if (table.text(r, 1) == name && table.text(r, 2) == department)
            ++occurrence;
    }
    const std::optional<int> sheet = sheetFor(*editor, department, found->perDepartment);
    // A sheet without the person is refused too, rather than writing the
    // count into an empty row below the others.
    const std::optional<int> row = sheet ? editor->findRow(*sheet, name, occurrence) : std::nullopt;
    if (!row || !editor->setCell(*sheet, column, *row, edit.newText))
        return refuse(QStringLiteral("表格格式错误，修改失败！"), QStringLiteral("错误"));

    table.setText(edit.row, edit.column, edit.newText);
    m_unsaved = true;
    return true;
}

// Saves every modified workbook first and stops at the first failure. The statistics file is then
// not written and the unsaved flag stays set, so the user can try again. Workbooks saved before
// the failure stay saved. Each workbook is built in a side file named after it with ".~edit"
// appended.
bool StatisticsFileSession::writeBack(UserFeedback &feedback)
{
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it) {
        WorkbookCellEditor &editor = *it.value();
        if (!editor.isModified())
            continue;
        const QString temporaryCopy = editor.path() + QStringLiteral(".~edit");
        if (QFileInfo::exists(temporaryCopy) && !QFile::remove(temporaryCopy)) {
            showError(feedback, QStringLiteral("保存表格失败：请重试！"));
            return false;
        }
        if (!editor.saveAs(editor.path(), temporaryCopy)) {
            showError(feedback, QStringLiteral("保存表格失败1：请重试！"));
            return false;
        }
    }
    if (!StatisticsFile::writeBack(m_path, m_contents.table, m_contents.detailBlock, feedback))
        return false;
    m_unsaved = false;
    return true;
}

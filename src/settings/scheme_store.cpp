/*
 * Keeps the named settings schemes in the data folder: a list file whose items are joined by "*",
 * where the first item is the selected line as text and each later item is "name&file"; a zoom
 * file shared by every scheme; and one GBK text file per scheme, named by a random 32-digit MD5
 * hex digest. Each public method takes the mutex once and hands over to *Locked helpers, which
 * call each other without locking again. A command changes m_list and m_currentFile, storeLocked
 * writes them out, and loadLocked reads the selected scheme back into the settings and reports in
 * a SchemeLoad what the window must refresh. m_listKnown, m_refillPending and m_firstLoadDone
 * carry state from call to call: the first load reads or creates the list file, and any change to
 * the list makes the next load refill the list box.
 */
#include "scheme_store.h"

#include "attendance_settings.h"
#include "gbk_text.h"
#include "holiday_lists.h"
#include "user_feedback.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

// Joins the list file's items. Item 0 is the selected line, and scheme line i is item i + 1.
const QChar itemSeparator = QLatin1Char('*');
// Splits an item into the shown name and its file. A name holding either separator is refused,
// because it would split the item wrongly when the list is read back.
const QChar nameSeparator = QLatin1Char('&');

QString listFileName()
{
    return QStringLiteral("fasz.dll");
}

QString zoomFileName()
{
    return QStringLiteral("rjsz.dll");
}

QString illegalNameText()
{
    return QStringLiteral("输入内容中包含非法字符：请修改，不能输入 * & ");
}

bool hasIllegalCharacter(const QString &name)
{
    return name.contains(itemSeparator) || name.contains(nameSeparator);
}

// The text before the first "&", or the whole item when it has none; e.g. "早班&x" gives "早班".
QString schemeName(const QString &item)
{
    const qsizetype amp = item.indexOf(nameSeparator);
    return amp < 0 ? item : item.left(amp);
}

// The file name after the first "&", or nothing when the item has none.
QString schemeFile(const QString &item)
{
    const qsizetype amp = item.indexOf(nameSeparator);
    // A trailing "&" gives an empty file name, which isSchemeFileName then refuses.
    return amp < 0 ? QString() : item.mid(amp + 1);
}

} // namespace

SchemeStore::SchemeStore(const QString &dataFolder, UserFeedback &feedback)
    : m_dataFolder(dataFolder)
    , m_feedback(feedback)
{
}

bool SchemeStore::isSchemeFileName(const QString &fileName)
{
    // The names come from "fasz.dll", which anybody can edit; a name that is
    // not exactly the form this program creates could point a read, a write
    // or a delete at any file on the disk.
    static const QString extension = QStringLiteral(".dll");
    // 32 is the length of an MD5 digest in hex, as newSchemeFileName writes it. So the name must
    // be exactly 36 characters, ending in ".dll", before its first 32 characters are checked digit
    // by digit.
    if (fileName.size() != 32 + extension.size() || !fileName.endsWith(extension))
        return false;
    for (qsizetype i = 0; i < 32; ++i) {
        const QChar c = fileName.at(i);
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

bool SchemeStore::checkNameBox(const QString &text, UserFeedback &feedback)
{
    if (hasIllegalCharacter(text))
        feedback.showMessage(QStringLiteral("错误"), illegalNameText(), MessageIcon::Information);
    // The button's state depends only on the text not being blank, so a name with "*" or "&" still
    // enables it after the warning; save and addLocked refuse such a name. Only ASCII spaces are
    // removed: "  " disables the button, a tab does not.
    return !QString(text).remove(QLatin1Char(' ')).isEmpty();
}

int SchemeStore::highlightedIndex() const
{
    QMutexLocker lock(&m_mutex);
    return m_highlightedIndex;
}

void SchemeStore::setHighlightedIndex(int index)
{
    QMutexLocker lock(&m_mutex);
    m_highlightedIndex = index;
}

// Returns a copy made under the lock, so the caller can use it after the lock is released.
QStringList SchemeStore::schemeList() const
{
    QMutexLocker lock(&m_mutex);
    return m_list;
}

QStringList SchemeStore::schemeNames() const
{
    QMutexLocker lock(&m_mutex);
    return schemeNamesLocked();
}

QString SchemeStore::currentSchemeFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentFile;
}

// Like the other public methods, this takes the mutex once; the *Locked helper it calls assumes
// the mutex is held.
bool SchemeStore::store(const AttendanceSettings &settings, int zoom)
{
    QMutexLocker lock(&m_mutex);
    return storeLocked(settings, zoom);
}

SchemeLoad SchemeStore::load(AttendanceSettings &settings, const QDate &today, int gridZoom)
{
    QMutexLocker lock(&m_mutex);
    return loadLocked(settings, today, gridZoom);
}

SchemeCommandResult SchemeStore::save(const QString &newName, AttendanceSettings &settings, int zoom,
                                      const QDate &today)
{
    QMutexLocker lock(&m_mutex);
    SchemeCommandResult result;
    // The same message covers a separator, an empty name and a name of exactly one space.
    if (hasIllegalCharacter(newName) || newName.isEmpty() || newName == QStringLiteral(" ")) {
        m_feedback.showMessage(QStringLiteral("错误"), illegalNameText(), MessageIcon::Information);
        return result;
    }

    // m_list.value(0) gives an empty string on an empty list. With selected 0, the scheme to
    // rename is item 1.
    const int selected = settingTextToInt(m_list.value(0));
    if (selected < 0 || selected + 1 >= m_list.size()) {
        // No scheme at the selected index to give the name to.
        m_feedback.showMessage(QStringLiteral("设置错误"),
                               QStringLiteral("方案设置读取错误：请重试或检查修改！"), MessageIcon::Error);
        return result;
    }
    QString file = schemeFile(m_list.at(selected + 1));
    if (!isSchemeFileName(file))
        file = newSchemeFileName(); // a damaged item gets a file of its own again
    // The item keeps its file, so the renamed scheme's settings stay in the same file.
    m_list[selected + 1] = newName + nameSeparator + file;
    // Makes storeLocked write the fields into this scheme's file.
    m_currentFile = file;

    if (storeLocked(settings, zoom)) {
        result.status = SchemeCommandResult::Stored;
        m_feedback.showMessage(QStringLiteral("成功"), QStringLiteral("新方案保存成功！"),
                               MessageIcon::Information);
    } else {
        result.status = SchemeCommandResult::StoreFailed;
    }

    // Set even when the store fails, because m_list already holds the new name in memory. The
    // refill also resets the highlight to -1, so the load below always reads the selected scheme's
    // fields back.
    m_refillPending = true;
    result.load = loadLocked(settings, today, zoom);
    result.reloaded = true;
    return result;
}

SchemeCommandResult SchemeStore::add(const QString &name, AttendanceSettings &settings, int zoom,
                                     const QDate &today)
{
    QMutexLocker lock(&m_mutex);
    SchemeCommandResult result;
    // addLocked appends the item and makes its new file current, but leaves item 0 alone.
    result.status = addLocked(name, settings, zoom);
    if (result.status == SchemeCommandResult::Refused)
        return result;
    // The selected index is left alone, so the scheme in use stays the same.
    if (m_firstLoadDone) {
        // The load points m_currentFile back at the selected scheme's file, which addLocked had
        // moved to the new one. Before the first load nothing is reloaded; that first load will
        // refill from the pending list.
        result.load = loadLocked(settings, today, zoom);
        result.reloaded = true;
    }
    return result;
}

SchemeCommandResult SchemeStore::remove(int highlightedIndex, AttendanceSettings &settings, int zoom,
                                        const QDate &today)
{
    QMutexLocker lock(&m_mutex);
    SchemeCommandResult result;
    // Fewer than 3 items means the index item plus at most one scheme.
    if (m_list.size() < 3) {
        m_feedback.showMessage(QStringLiteral("删除失败"),
                               QStringLiteral("仅有一个方案不能删除，您可以点 恢复默认设置 按钮重置设置。"),
                               MessageIcon::Information);
        return result;
    }
    if (highlightedIndex < 0 || highlightedIndex + 1 >= m_list.size())
        return result; // no line highlighted: nothing to delete

    m_list[0] = QStringLiteral("0");
    const QString removed = m_list.takeAt(highlightedIndex + 1);

    // The scheme's file is deleted only after the list without its item has been written. A failed
    // store leaves both the item on disk and the file.
    if (storeLocked(settings, zoom)) {
        result.status = SchemeCommandResult::Stored;
        const QString file = schemeFile(removed);
        // Only a name of the generated form is deleted, so a hand-edited item cannot make this
        // remove another file.
        if (isSchemeFileName(file))
            QFile::remove(path(file));
        m_feedback.showMessage(QStringLiteral("成功"), QStringLiteral("删除方案存成功！"),
                               MessageIcon::Information);
    } else {
        result.status = SchemeCommandResult::StoreFailed;
    }

    m_refillPending = true;
    result.load = loadLocked(settings, today, zoom);
    result.reloaded = true;
    return result;
}

SchemeLoad SchemeStore::pick(int index, AttendanceSettings &settings, const QDate &today)
{
    QMutexLocker lock(&m_mutex);
    // Changes the selection in memory only; the list file gets it at the next store.
    if (!m_list.isEmpty())
        m_list[0] = QString::number(index);
    // Makes the highlight equal the selection, so loadLocked does not skip the fields.
    m_highlightedIndex = index;
    return loadLocked(settings, today, DefaultZoom);
}

RestoreOutcome SchemeStore::restoreDefaults()
{
    QMutexLocker lock(&m_mutex);
    if (!m_feedback.askQuestion(QStringLiteral("重置设置"), QStringLiteral("您确定要继续重置为默认设置吗？")))
        return RestoreOutcome::Cancelled;

    // Counts as done when there is no current file, it is already missing, or its removal
    // succeeds. The list keeps the scheme's item; only its settings file goes.
    const bool gone =
        m_currentFile.isEmpty() || !QFile::exists(path(m_currentFile)) || QFile::remove(path(m_currentFile));
    if (!gone) {
        m_feedback.showMessage(QStringLiteral("重置失败"), QStringLiteral("重置为默认设置失败：请重试！"),
                               MessageIcon::Error);
        return RestoreOutcome::Failed;
    }
    m_feedback.showMessage(QStringLiteral("重置完成"), QStringLiteral("重置为默认设置成功！"),
                           MessageIcon::Information);
    return RestoreOutcome::Restart;
}

bool SchemeStore::storeLocked(const AttendanceSettings &settings, int zoom)
{
    // Nothing to store before any scheme exists; writing the empty list would
    // wipe a scheme list file that has not been read yet.
    if (m_list.isEmpty())
        return false;
    if (!settings.checkStorable(m_feedback))
        return false;

    // The list goes first. A refused checkStorable above stops the store before any file is
    // touched.
    if (!Gbk::writeFile(path(listFileName()), m_list.join(itemSeparator))) {
        m_feedback.showMessage(QStringLiteral("错误"), QStringLiteral("保存软件方案失败：请重试！"),
                               MessageIcon::Error);
        return false;
    }
    // The file on disk now matches m_list, so a later load does not read it again.
    m_listKnown = true;

    const QString text = settings.schemeText();

    // A failed zoom write only shows a message; the store goes on and can still succeed.
    if (!Gbk::writeFile(path(zoomFileName()), QString::number(zoom)))
        m_feedback.showMessage(QStringLiteral("错误"), QStringLiteral("保存设置失败：请重试！"),
                               MessageIcon::Error);

    // An empty or malformed current file name fails here as well, before anything is written under
    // it.
    if (!isSchemeFileName(m_currentFile) || !Gbk::writeFile(path(m_currentFile), text)) {
        m_feedback.showMessage(QStringLiteral("错误"), QStringLiteral("保存签到时间段失败：请重试！"),
                               MessageIcon::Error);
        return false;
    }
    return true;
}

SchemeLoad SchemeStore::loadLocked(AttendanceSettings &settings, const QDate &today, int gridZoom)
{
    SchemeLoad result;

    // The first load of a run reads the list file. When that file is missing, it first creates it
    // through addLocked, without a message, and then reads it back.
    if (!m_listKnown) {
        if (!QFile::exists(path(listFileName()))) {
            // Nobody asked for this scheme: it is made without a word.
            if (m_firstStartFromToday)
                countMonthOf(settings, today);
            // With m_list still empty, addLocked puts "0" first, so the default scheme is item 1
            // and is selected.
            addLocked(QStringLiteral("默认方案"), settings, gridZoom, false);
        }
        m_list = Gbk::readFile(path(listFileName())).split(itemSeparator);
        m_listKnown = true;
        m_refillPending = true;
    }

    result.firstLoad = !m_firstLoadDone;
    m_firstLoadDone = true;

    // Each refill clears the highlight, which the window must also do when it refills the list
    // box.
    if (m_refillPending) {
        m_refillPending = false;
        m_highlightedIndex = -1;
        result.listRefilled = true;
    }
    result.schemeNames = schemeNamesLocked();

    const int selected = settingTextToInt(m_list.value(0));
    result.selectedIndex = selected;
    // A highlighted line other than the checked one means the user is about to
    // pick it; loading the checked scheme now would be undone at once.
    if (m_highlightedIndex != -1 && m_highlightedIndex != selected)
        return result;
    result.fieldsLoaded = true;

    // An index out of range gives an empty item, which takes the error branch below.
    const QString item = selected >= 0 && selected + 1 < m_list.size() ? m_list.at(selected + 1) : QString();
    const QString file = schemeFile(item);
    // On this error the fields keep their current values, selectedName stays empty and zoom stays
    // 0, so the window applies no zoom.
    if (!item.contains(nameSeparator) || !isSchemeFileName(file)) {
        m_feedback.showMessage(QStringLiteral("设置错误"),
                               QStringLiteral("方案设置读取错误：请重试或检查修改！"), MessageIcon::Error);
    } else {
        result.selectedName = schemeName(item);
        // Set only for a valid name, so a later store writes back into the file that was read.
        m_currentFile = file;
        const QString text = Gbk::readFile(path(file));
        result.zoom = settingTextToInt(Gbk::readFile(path(zoomFileName())));
        settings.applySchemeText(text);
    }

    // Runs in both branches, so a scheme that could not be read still gets its load finished.
    result.monthLengthKnown = settings.finishLoad(today, m_feedback);
    return result;
}

void SchemeStore::countMonthOf(AttendanceSettings &settings, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    // Two digits with a leading zero, e.g. March gives "03".
    const QString month = QStringLiteral("%1").arg(first.month(), 2, 10, QLatin1Char('0'));
    settings.setText(QStringLiteral("签月1"), month);
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), month);
    // The last day of this month, e.g. February 2024 gives "29".
    settings.setText(QStringLiteral("签日2"), QString::number(first.daysInMonth()));
    // The range starts and ends at the same month, so the weekend list covers this month only.
    setWeekendListOfMonths(settings, first, first);
}

SchemeCommandResult::Status SchemeStore::addLocked(const QString &name, const AttendanceSettings &settings,
                                                   int zoom, bool announce)
{
    // Only the separators are checked here. Blank names are kept out by checkNameBox, which
    // disables the button.
    if (hasIllegalCharacter(name)) {
        m_feedback.showMessage(QStringLiteral("错误"), illegalNameText(), MessageIcon::Information);
        return SchemeCommandResult::Refused;
    }

    // The new file becomes current, so storeLocked writes the fields now on screen into it: a new
    // scheme starts as a copy of them.
    m_currentFile = newSchemeFileName();
    if (m_list.isEmpty())
        m_list.append(QStringLiteral("0"));
    m_list.append(name + nameSeparator + m_currentFile);
    m_refillPending = true;

    // On failure the item stays in m_list in memory, and the pending refill will show it.
    if (!storeLocked(settings, zoom))
        return SchemeCommandResult::StoreFailed;
    if (announce)
        m_feedback.showMessage(QStringLiteral("成功"), QStringLiteral("新方案保存成功！"),
                               MessageIcon::Information);
    return SchemeCommandResult::Stored;
}

QString SchemeStore::newSchemeFileName() const
{
    // Lower-case hex, as QByteArray::toHex writes it; loading accepts either case.
    for (;;) {
        // A random nine-digit number, hashed with MD5 into 32 lower-case hex digits plus ".dll".
        const int seed = QRandomGenerator::global()->bounded(100000000, 1000000000);
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::number(seed), QCryptographicHash::Md5).toHex();
        const QString name = QString::fromLatin1(digest) + QStringLiteral(".dll");
        // A name is taken when such a file exists or an item already uses it. Items are compared
        // without case because loading accepts either case. The loop ends only when a free name is
        // found.
        bool taken = QFile::exists(path(name));
        for (qsizetype i = 1; i < m_list.size() && !taken; ++i)
            taken = schemeFile(m_list.at(i)).compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

QString SchemeStore::path(const QString &fileName) const
{
    // QDir::filePath returns an absolute fileName unchanged, which is why names from the list file
    // are checked before they reach here.
    return QDir(m_dataFolder).filePath(fileName);
}

QStringList SchemeStore::schemeNamesLocked() const
{
    QStringList names;
    // Starts at 1 to skip the selected index in item 0.
    for (qsizetype i = 1; i < m_list.size(); ++i)
        names.append(schemeName(m_list.at(i)));
    return names;
}

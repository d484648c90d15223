// The named settings schemes: the scheme list file "fasz.dll", the zoom file
// "rjsz.dll" and one settings file per scheme, and the scheme commands the
// settings page offers (save, add, delete, pick, restore defaults). Plain
// functions over an AttendanceSettings; the caller shows the results.
#pragma once

#include <QDate>
#include <QMutex>
#include <QString>
#include <QStringList>

class AttendanceSettings;
class UserFeedback;

// What a settings load leaves for the window to show.
struct SchemeLoad
{
    bool firstLoad = false;       // the first load of this program run
    bool listRefilled = false;    // the list box must be refilled from schemeNames
    QStringList schemeNames;      // every scheme name, in list order
    int selectedIndex = 0;        // the checked line of the list box
    bool fieldsLoaded = false;    // false when a highlighted other line made the load skip the fields
    QString selectedName;         // for 已选方案编辑框; empty when the scheme could not be read
    int zoom = 0;                 // apply to the grid when above 0
    bool monthLengthKnown = true; // false: show the page "时间及节日设置"
};

// The outcome of a scheme command.
struct SchemeCommandResult
{
    enum Status {
        Refused,     // stopped before anything was stored (a message said why)
        StoreFailed, // the store failed; the command's button stays enabled for a retry
        Stored,
    };
    Status status = Refused;
    bool reloaded = false; // a settings load followed; `load` holds its result
    SchemeLoad load;

    bool stored() const { return status == Stored; }
};

enum class RestoreOutcome {
    Cancelled,
    Restart, // the program must start again at once, without storing anything
    Failed,
};

class SchemeStore
{
public:
    SchemeStore(const QString &dataFolder, UserFeedback &feedback);

    // The folder the schemes are kept in (and the imported holiday calendar).
    QString dataFolder() const { return m_dataFolder; }

    static constexpr int DefaultZoom = 100;

    // Writes the scheme list, the zoom and the current scheme file. Refuses
    // (with a message) fields that would not read back as they stand.
    bool store(const AttendanceSettings &settings, int zoom);

    // The desktop program's first start (no scheme list yet) makes the
    // default scheme count the month of the load's `today`: the whole month
    // as the period, its Saturdays and Sundays as the weekend list. Without
    // it the default scheme keeps the defaults of the field table.
    void setFirstStartFromToday(bool on) { m_firstStartFromToday = on; }

    // The settings load. `gridZoom` is only used when the first load of a run
    // finds no scheme list and stores the default scheme.
    SchemeLoad load(AttendanceSettings &settings, const QDate &today, int gridZoom = DefaultZoom);

    // The commands of the scheme box. Each that ends with a settings load runs
    // it before returning, so commands take effect in the order they are called.
    SchemeCommandResult save(const QString &newName, AttendanceSettings &settings, int zoom,
                             const QDate &today);
    SchemeCommandResult add(const QString &name, AttendanceSettings &settings, int zoom, const QDate &today);
    SchemeCommandResult remove(int highlightedIndex, AttendanceSettings &settings, int zoom,
                               const QDate &today);
    // A line of the list box was checked: that scheme becomes the one in use.
    // The fields are not stored first, so unsaved edits are lost.
    SchemeLoad pick(int index, AttendanceSettings &settings, const QDate &today);
    // Asks first; deletes the current scheme file so the next start keeps the defaults.
    RestoreOutcome restoreDefaults();

    // The text check of the name boxes on every change: returns whether the
    // box's button is enabled; says so when the text holds "*" or "&".
    static bool checkNameBox(const QString &text, UserFeedback &feedback);

    // The list box's highlighted line, -1 for none. A refill clears it.
    int highlightedIndex() const;
    void setHighlightedIndex(int index);

    QStringList schemeList() const;  // the raw items, item 1 (the selected index) first
    QStringList schemeNames() const; // the names shown in the list box, in list order
    QString currentSchemeFile() const;

    // Whether `fileName` can be a scheme settings file: 32 hexadecimal digits
    // and ".dll", nothing else (so no folder and no other file can be named).
    static bool isSchemeFileName(const QString &fileName);

private:
    bool storeLocked(const AttendanceSettings &settings, int zoom);
    SchemeLoad loadLocked(AttendanceSettings &settings, const QDate &today, int gridZoom);
    SchemeCommandResult::Status addLocked(const QString &name, const AttendanceSettings &settings, int zoom,
                                          bool announce = true);
    static void countMonthOf(AttendanceSettings &settings, const QDate &today);
    QString newSchemeFileName() const;
    QString path(const QString &fileName) const;
    QStringList schemeNamesLocked() const;

    const QString m_dataFolder;
    UserFeedback &m_feedback;

    // Loads, stores and commands must not overlap: they share the list and the
    // current file, and a load writes every field.
    mutable QMutex m_mutex;
    QStringList m_list;
    bool m_listKnown = false; // read from or written to "fasz.dll" in this run
    bool m_refillPending = false;
    bool m_firstLoadDone = false;
    bool m_firstStartFromToday = false;
    int m_highlightedIndex = -1;
    QString m_currentFile;
};

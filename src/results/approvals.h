// The approvals of a month: leave (事假, 病假, 年假, 婚假, 丧假, 产假, 调休),
// business trips and duty outings (出差, 外出) and make-up check-ins (补卡)
// that HR approved and the statistics run reads as data. One list per
// month, kept in the data folder and inside the statistics file; the run's
// verdict on every entry and each person's leave and trip half-days travel
// with the results (ApprovalOutcome).
//
// Entries keep their texts as written (kind, from, to), so an entry that
// cannot be used is still shown, stored and reported with its line instead
// of being dropped. ApprovalKinds::find() and ApprovalTime::parse() read
// them; the run decides what is usable (approval_check.h in the engine).
//
// Stored form (data folder file and statistics file): CSV in GB18030, the
// title line "姓名,部门,类型,开始时间,结束时间,备注", then one line per
// entry; fields with a comma, quote or line break are quoted as spreadsheets
// do. Any spreadsheet opens it, and the readers of HR files read it back.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class UserFeedback;

enum class ApprovalKind {
    PersonalLeave,     // 事假
    SickLeave,         // 病假
    AnnualLeave,       // 年假
    MarriageLeave,     // 婚假
    BereavementLeave,  // 丧假
    MaternityLeave,    // 产假
    CompensatoryLeave, // 调休
    BusinessTrip,      // 出差
    Outing,            // 外出
    MakeUpCheckIn,     // 补卡
};

namespace ApprovalKinds {

inline constexpr int LeaveKindCount = 7;

// "事假", "出差", "补卡", ...
QString name(ApprovalKind kind);
// The kind a text names: the names above and the usual variants of HR
// systems ("事假（扣薪）", "年休假", "调休假", "公出", "外勤", "补签", "补打卡"...).
std::optional<ApprovalKind> find(const QString &text);
bool isLeave(ApprovalKind kind);
bool isTrip(ApprovalKind kind); // 出差 and 外出: the covered halves count as attended
// The seven leave kinds in their fixed order (pay workbook columns, JSON,
// per-person counts); leaveIndex() is a kind's place in it, -1 for others.
const std::array<ApprovalKind, LeaveKindCount> &leaveKinds();
int leaveIndex(ApprovalKind kind);
// Every kind's name, leave first, for the window's choice of kind.
QStringList names();

} // namespace ApprovalKinds

// One moment of an approval as written: a date alone (the whole day), a date
// with 上午 or 下午 (that half), or a date-time.
struct ApprovalTime
{
    enum class Part { WholeDay, Morning, Afternoon, Time };
    QDate date;
    Part part = Part::WholeDay;
    int second = 0; // second of the day, for Part::Time

    // Accepts "2026-11-05", "2026/11/5", "2026年11月5日", "20261105", each
    // optionally followed by " 上午"/" 下午"/"AM"/"PM" or a time "8:30",
    // "08:30:00", and the "YYYY-MM-DD HH:MM:SS" the sheet readers give for
    // date cells. Nothing for anything else.
    static std::optional<ApprovalTime> parse(const QString &text);
    // "2026-11-05", "2026-11-05 上午", "2026-11-05 08:30" (":SS" when not 0).
    QString text() const;
};

struct Approval
{
    QString name;       // as HR writes it ("张三"), matched after the run's formatting
    QString department; // may be empty: then the name must be unique in the sheet
    QString kind;       // as written; ApprovalKinds::find() gives the kind
    QString from;       // the start, or the date-time of a 补卡
    QString to;         // the end; empty for a 补卡
    QString note;
    int line = 0; // the line (CSV) or row (workbook) it was read from, 1-based; 0 when typed in

    bool operator==(const Approval &other) const = default;
};

class ApprovalList
{
public:
    QList<Approval> entries;

    bool isEmpty() const { return entries.isEmpty(); }
    bool operator==(const ApprovalList &other) const = default;

    // The titles of the stored form, in its column order.
    static const QStringList &titles();

    // The stored form's text (see above), without encoding.
    QString toCsvText() const;

    // Entries from a table whose title row is among its first ten rows: the
    // columns are found by their titles (姓名, 部门, 类型/假别/审批类型,
    // 开始时间/起始时间/补卡时间, 结束时间, 备注/事由 and the usual
    // variants); rows without a name are skipped. `lineOf(i)` is the line
    // number of table row i. Nothing when no title row with at least a name,
    // a kind and a start column is found; `missing` then names what is missing.
    static std::optional<ApprovalList> fromTable(const QList<QStringList> &rows, const QList<int> &lines,
                                                 QString *missing = nullptr);

};

// The run's verdict on one entry.
struct ApprovalVerdict
{
    enum class Status {
        Used,    // it settled at least one half-day (or a 补卡 row was added)
        Unused,  // valid, but every half it covers was worked or is a rest day
        Refused, // not usable; `reason` says why
    };
    Status status = Status::Used;
    QString reason; // "未找到此人", "结束时间早于开始时间", ... for Refused

    bool operator==(const ApprovalVerdict &other) const = default;
    static QString statusName(Status status); // "used", "unused", "refused"
    // The reason of an entry whose person the sheet does not have: most
    // often one of another sheet of the same month, kept for that sheet.
    static QString notInSheetReason() { return QStringLiteral("签到表中没有此人"); }
};

// A person's half-days settled by approvals.
struct PersonApprovals
{
    QString department;
    QString name; // formatted as the run formats names ("张  三")
    std::array<int, ApprovalKinds::LeaveKindCount> leaveHalfDays{}; // in leaveKinds() order
    int tripHalfDays = 0; // 出差 and 外出 together

    int leaveHalfDaysTotal() const;
    bool operator==(const PersonApprovals &other) const = default;
};

// What a run made of the month's approvals.
struct ApprovalOutcome
{
    ApprovalList list;
    QList<ApprovalVerdict> verdicts; // one per entry of `list`, same order
    QList<PersonApprovals> persons;  // persons with leave or trip half-days, in summary order

    bool isEmpty() const { return list.isEmpty(); }
    bool operator==(const ApprovalOutcome &other) const = default;

    const PersonApprovals *person(const QString &department, const QString &formattedName) const;
    // The refused entries as the one message shown after loading: one line
    // each, "第N行 张三 事假 2026-11-05：原因"; empty when none is refused.
    // The entries of persons the sheet does not have are left out: they are
    // counted (notInSheetCount()), not listed.
    QString refusedText() const;
    int notInSheetCount() const;

    // The block the statistics file keeps after its detail cells, and its
    // reading (nothing for a block this program did not write).
    QByteArray storedForm() const;
    static std::optional<ApprovalOutcome> fromStoredForm(const QByteArray &bytes);
};

// The month's list in the data folder: "<data folder>/审批/<month label>.csv",
// the month label as the run's record folder has it ("2026年11月").
namespace ApprovalStore {

QString path(const QString &dataFolder, const QString &monthLabel);
// Whether the data folder keeps a list of any month at all: without one,
// every month's list is known to be empty without looking for the month.
bool anyKept(const QString &dataFolder);
// A missing file is the empty list; a file that cannot be read is reported
// ("审批记录读取失败：...") and gives nothing. The entries are numbered by
// their place in the list (1, 2, ...), as the approvals table shows them.
std::optional<ApprovalList> load(const QString &dataFolder, const QString &monthLabel, UserFeedback &feedback);
// Written atomically; an empty list removes the file. Failures are reported.
bool save(const QString &dataFolder, const QString &monthLabel, const ApprovalList &list, UserFeedback &feedback);

} // namespace ApprovalStore

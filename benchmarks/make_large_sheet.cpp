// Writes a large, realistic check-in sheet (.xlsx) for the benchmarks: a
// month of check-ins for many persons in ten departments, sorted the way the
// attendance service exports them, every cell text, with photo links.
//
// make_large_sheet OUTPUT.xlsx [--persons N] [--rows-limit N] [--inline-strings]
//                  [--split [--rows-per-file N | --persons-per-file N]]
//
// A month that does not fit one sheet is refused, or with --split cut into
// OUTPUT_1.xlsx, OUTPUT_2.xlsx, ... that hold the same rows in the same
// order, as an attendance service exports a large company.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int Year = 2026;
constexpr int Month = 11;
constexpr int Days = 30;
constexpr int FirstDataRow = 3; // 0-based: sheet row 4
constexpr int MaxLinksPerSheet = LXW_MAX_NUMBER_URLS;
constexpr uint32_t Seed = 20261101u;

const char *const Titles[11] = {"姓名", "部门", "日期", "时间", "备注", "图1",
                                "图2",  "图3",  "图4",  "图5",  "图6"};

const char *const Departments[10] = {"生产一部", "生产二部", "质检部", "仓储部", "采购部",
                                     "销售部",   "财务部",   "人事部", "研发部", "行政部"};

const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};

const char *const GivenChars[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                  "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                  "刚", "桂", "英", "华", "文", "建", "国", "晓", "东", "玉",
                                  "兰", "红", "海", "波", "鹏", "宇", "婷", "雪", "琳", "浩"};

const char *const Remarks[] = {"外出拜访客户", "客户现场签到", "设备检修", "参加展会", "外出送货"};

// The last row of an .xlsx sheet is 1,048,576; rows 1 to 3 are the titles.
constexpr long MaxDataRows = long(LXW_ROW_MAX) - FirstDataRow;

struct Options
{
    std::string output;
    int persons = 500;
    long rowsLimit = -1;
    bool inlineStrings = false;
    bool split = false;
    long rowsPerFile = 0;  // with --split; 0: as many as a sheet holds
    int personsPerFile = 0; // with --split; 0: cut by rows
};

// One check-in as the sheet holds it.
struct CheckInRow
{
    int person = 0;
    int day = 0;
    int seconds = 0;
    const char *remark = nullptr;
    uint64_t links[2] = {0, 0}; // the photo links' random parts, 0: none
    int linkCount = 0;
};

struct Person
{
    std::string department;
    std::string name;
};

// Deterministic across standard libraries: only raw engine output is used.
class Dice
{
public:
    explicit Dice(uint32_t seed)
        : m_engine(seed)
    {
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(m_engine() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    uint64_t bits64() { return (uint64_t(m_engine()) << 32) | m_engine(); }

private:
    std::mt19937 m_engine;
};

bool isWeekend(int day)
{
    // 2026-11-01 is a Sunday.
    const int weekday = (day - 1) % 7; // 0 = Sunday
    return weekday == 0 || weekday == 6;
}

std::string clockText(int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// A time between two minutes of the day, to the second.
int between(Dice &dice, int fromMinute, int toMinute)
{
    return fromMinute * 60 + int(dice.below(uint32_t((toMinute - fromMinute) * 60)));
}

int hm(int hour, int minute)
{
    return hour * 60 + minute;
}

std::vector<Person> makePersons(int count, Dice &dice)
{
    std::vector<Person> persons;
    std::set<std::string> taken;
    for (int i = 0; i < count; ++i) {
        std::string name;
        do {
            name = Surnames[dice.below(std::size(Surnames))];
            name += GivenChars[dice.below(std::size(GivenChars))];
            if (dice.chance(60) || taken.count(name))
                name += GivenChars[dice.below(std::size(GivenChars))];
        } while (taken.count(name));
        taken.insert(name);
        persons.push_back({Departments[i % 10], name});
    }
    std::sort(persons.begin(), persons.end(), [](const Person &a, const Person &b) {
        return a.department != b.department ? a.department < b.department : a.name < b.name;
    });
    return persons;
}

// The check-in seconds of one person-day, in time order.
std::vector<int> dayCheckIns(Dice &dice, int day)
{
    std::vector<int> times;
    if (dice.chance(2)) // absent
        return times;
    if (isWeekend(day) && dice.chance(30))
        return times;
    const bool earlyShift = dice.chance(40);
    const bool eveningShift = dice.chance(65);
    if (earlyShift) {
        times.push_back(between(dice, hm(5, 30), hm(6, 25)));
        times.push_back(between(dice, hm(7, 2), hm(7, 28)));
    }
    times.push_back(dice.chance(5) ? between(dice, hm(8, 46), hm(8, 59))
                                   : between(dice, hm(8, 5), hm(8, 44)));
    times.push_back(between(dice, hm(11, 46), hm(12, 12)));
    times.push_back(dice.chance(4) ? between(dice, hm(15, 16), hm(15, 30))
                                   : between(dice, hm(14, 46), hm(15, 10)));
    times.push_back(dice.chance(3) ? between(dice, hm(18, 0), hm(18, 14))
                                   : between(dice, hm(18, 16), hm(18, 42)));
    if (eveningShift) {
        times.push_back(between(dice, hm(18, 48), hm(19, 12)));
        times.push_back(between(dice, hm(20, 5), hm(20, 58)));
        times.push_back(between(dice, hm(21, 48), hm(22, 50)));
    }
    if (dice.chance(3)) // a forgotten check-in
        times.erase(times.begin() + dice.below(uint32_t(times.size())));
    std::sort(times.begin(), times.end());
    return times;
}

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--persons" && i + 1 < argc)
            options.persons = std::atoi(argv[++i]);
        else if (arg == "--rows-limit" && i + 1 < argc)
            options.rowsLimit = std::atol(argv[++i]);
        else if (arg == "--inline-strings")
            options.inlineStrings = true;
        else if (arg == "--split")
            options.split = true;
        else if (arg == "--rows-per-file" && i + 1 < argc)
            options.rowsPerFile = std::atol(argv[++i]);
        else if (arg == "--persons-per-file" && i + 1 < argc)
            options.personsPerFile = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && options.output.empty())
            options.output = arg;
        else
            return false;
    }
    const bool cutGiven = options.rowsPerFile != 0 || options.personsPerFile != 0;
    return !options.output.empty() && options.persons > 0 && options.rowsPerFile >= 0
           && options.personsPerFile >= 0 && !(options.rowsPerFile > 0 && options.personsPerFile > 0)
           && (options.split || !cutGiven);
}

// The month's check-ins in sheet order, handed to `take` one by one. The
// dice are thrown in the same order whatever becomes of the rows, so equal
// options give equal rows, and a split month the rows of the one sheet. A
// sheet holds at most MaxLinksPerSheet links; the split files carry the
// links that one sheet would, so that they read as that sheet does.
template<typename Take>
void generateRows(const Options &options, const std::vector<Person> &persons, Dice &dice, Take take)
{
    long rows = 0;
    long links = 0;
    const auto full = [&] { return options.rowsLimit >= 0 && rows >= options.rowsLimit; };
    for (size_t p = 0; p < persons.size(); ++p) {
        for (int day = 1; day <= Days && !full(); ++day) {
            const char *remark = dice.chance(3) ? Remarks[dice.below(std::size(Remarks))] : nullptr;
            for (const int seconds : dayCheckIns(dice, day)) {
                if (full())
                    break;
                CheckInRow row;
                row.person = int(p);
                row.day = day;
                row.seconds = seconds;
                row.remark = remark;
                const uint32_t photos = dice.below(100);
                for (int k = 0; k < (photos < 10 ? 2 : photos < 40 ? 1 : 0); ++k) {
                    if (links >= MaxLinksPerSheet)
                        break;
                    row.links[row.linkCount++] = dice.bits64();
                    ++links;
                }
                take(row);
                ++rows;
            }
        }
    }
}

std::string partName(const std::string &output, size_t part)
{
    const size_t dot = output.rfind('.');
    const size_t slash = output.find_last_of("/\\");
    const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasSuffix ? output.substr(0, dot) : output;
    const std::string suffix = hasSuffix ? output.substr(dot) : std::string(".xlsx");
    return stem + "_" + std::to_string(part + 1) + suffix;
}

// One workbook being written: the title rows, then the rows handed to it.
class SheetWriter
{
public:
    SheetWriter(const std::string &path, bool inlineStrings)
        : m_path(path)
    {
        // Constant-memory mode keeps hyperlinks (they are collected apart
        // from the rows) but stores every string inline in the sheet instead
        // of in the shared string table, so it is an option rather than the
        // default.
        lxw_workbook_options workbookOptions{};
        workbookOptions.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        m_workbook = workbook_new_opt(path.c_str(), &workbookOptions);
        if (!m_workbook)
            return;
        m_sheet = workbook_add_worksheet(m_workbook, "签到记录");
        worksheet_set_column(m_sheet, 0, 1, 10, nullptr);
        worksheet_set_column(m_sheet, 2, 3, 12, nullptr);
        worksheet_set_column(m_sheet, 4, 4, 16, nullptr);

        char period[80];
        std::snprintf(period, sizeof period, "统计时间：%04d-%02d-01 至 %04d-%02d-%02d", Year, Month, Year, Month,
                      Days);
        worksheet_write_string(m_sheet, 0, 0, period, nullptr);
        worksheet_write_string(m_sheet, 1, 0, "导出时间：2026-12-01 09:15:32", nullptr);
        for (int column = 0; column < 11; ++column)
            worksheet_write_string(m_sheet, 2, lxw_col_t(column), Titles[column], nullptr);
    }

    bool opened() const { return m_workbook != nullptr; }

    void write(const CheckInRow &row, const Person &person)
    {
        const lxw_row_t at = lxw_row_t(FirstDataRow + m_rows);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", Year, Month, row.day);
        worksheet_write_string(m_sheet, at, 0, person.name.c_str(), nullptr);
        worksheet_write_string(m_sheet, at, 1, person.department.c_str(), nullptr);
        worksheet_write_string(m_sheet, at, 2, date, nullptr);
        worksheet_write_string(m_sheet, at, 3, clockText(row.seconds).c_str(), nullptr);
        if (row.remark)
            worksheet_write_string(m_sheet, at, 4, row.remark, nullptr);
        for (int k = 0; k < row.linkCount; ++k) {
            char url[96];
            std::snprintf(url, sizeof url, "https://img.example.com/checkin/%04d/%02d/%016llx.jpg", Year, Month,
                          static_cast<unsigned long long>(row.links[k]));
            if (const lxw_error e =
                    worksheet_write_url_opt(m_sheet, at, lxw_col_t(5 + k), url, nullptr, "查看图片", nullptr))
                m_error = e;
            ++m_links;
        }
        if (row.person != m_lastPerson) {
            ++m_persons;
            m_lastPerson = row.person;
        }
        ++m_rows;
    }

    // Saves the workbook and says what it holds.
    bool close()
    {
        if (m_error != LXW_NO_ERROR) {
            std::fprintf(stderr, "writing a hyperlink failed: %s\n", lxw_strerror(m_error));
            workbook_close(m_workbook);
            return false;
        }
        if (const lxw_error e = workbook_close(m_workbook)) {
            std::fprintf(stderr, "saving %s failed: %s\n", m_path.c_str(), lxw_strerror(e));
            return false;
        }
        std::printf("%s: %ld data rows, %d persons, %ld photo links\n", m_path.c_str(), m_rows, m_persons, m_links);
        return true;
    }

private:
    std::string m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
    long m_rows = 0;
    long m_links = 0;
    int m_persons = 0;
    int m_lastPerson = -1;
};

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT.xlsx [--persons N] [--rows-limit N] [--inline-strings]\n"
                     "                [--split [--rows-per-file N | --persons-per-file N]]\n"
                     "  --persons N           persons in the month (default 500, ten departments)\n"
                     "  --rows-limit N        stop after N data rows\n"
                     "  --inline-strings      write in constant-memory mode (inline strings instead of a\n"
                     "                        shared string table)\n"
                     "  --split               write the month as OUTPUT_1.xlsx, OUTPUT_2.xlsx, ... in sheet\n"
                     "                        order, each as full as a sheet can be (%ld data rows)\n"
                     "  --rows-per-file N     with --split: N data rows a file (65533 for files that are\n"
                     "                        to become legacy .xls workbooks, which end at row 65,536)\n"
                     "  --persons-per-file N  with --split: N persons a file, cut between persons\n"
                     "Without --split a month of more than %ld data rows is refused.\n",
                     argv[0], MaxDataRows, MaxDataRows);
        return 2;
    }
    if (options.rowsPerFile > MaxDataRows) {
        std::fprintf(stderr, "--rows-per-file %ld: an .xlsx sheet holds at most %ld data rows (rows 4 to %ld)\n",
                     options.rowsPerFile, MaxDataRows, long(LXW_ROW_MAX));
        return 2;
    }

    // A first pass over the dice finds how many rows the month has and where
    // the files are cut, before anything is written.
    std::vector<Person> persons;
    std::vector<long> personRows;
    {
        Dice dice(Seed);
        persons = makePersons(options.persons, dice);
        personRows.assign(persons.size(), 0);
        generateRows(options, persons, dice, [&](const CheckInRow &row) { ++personRows[size_t(row.person)]; });
    }
    long total = 0;
    for (long rows : personRows)
        total += rows;

    // Cuts: the index of the first row of every file after the first.
    std::vector<long> cuts;
    if (!options.split) {
        if (total > MaxDataRows) {
            std::fprintf(stderr,
                         "%s: %d persons make %ld data rows, but an .xlsx sheet holds at most %ld (rows 4 to "
                         "%ld); nothing written. Use --split to write the month as several files, or fewer "
                         "--persons.\n",
                         options.output.c_str(), options.persons, total, MaxDataRows, long(LXW_ROW_MAX));
            return 1;
        }
    } else if (options.personsPerFile > 0) {
        long first = 0;
        long rows = 0;
        for (size_t p = 0; p < persons.size(); ++p) {
            if (p > 0 && p % size_t(options.personsPerFile) == 0) {
                cuts.push_back(first + rows);
                first += rows;
                rows = 0;
            }
            rows += personRows[p];
            if (rows > MaxDataRows) {
                std::fprintf(stderr,
                             "%s: %d persons a file make more than the %ld data rows an .xlsx sheet holds; "
                             "nothing written. Give fewer --persons-per-file.\n",
                             options.output.c_str(), options.personsPerFile, MaxDataRows);
                return 1;
            }
        }
    } else {
        const long perFile = options.rowsPerFile > 0 ? options.rowsPerFile : MaxDataRows;
        for (long at = perFile; at < total; at += perFile)
            cuts.push_back(at);
    }

    Dice dice(Seed);
    makePersons(options.persons, dice);
    size_t part = 0;
    long row = 0;
    auto writer = std::make_unique<SheetWriter>(options.split ? partName(options.output, 0) : options.output,
                                                options.inlineStrings);
    bool ok = writer->opened();
    generateRows(options, persons, dice, [&](const CheckInRow &checkIn) {
        if (!ok)
            return;
        if (part < cuts.size() && row == cuts[part]) {
            ok = writer->close();
            ++part;
            writer = std::make_unique<SheetWriter>(partName(options.output, part), options.inlineStrings);
            ok = ok && writer->opened();
            if (!ok)
                return;
        }
        writer->write(checkIn, persons[size_t(checkIn.person)]);
        ++row;
    });
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n",
                     (options.split ? partName(options.output, part) : options.output).c_str());
        return 1;
    }
    if (!writer->close())
        return 1;
    if (options.split)
        std::printf("%ld data rows, %zu persons, in %zu files\n", total, persons.size(), part + 1);
    return 0;
}

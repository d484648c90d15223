// Writes a large, realistic check-in sheet (.xlsx) for the reading benchmark:
// a month of check-ins for many persons in ten departments, sorted the way
// the attendance service exports them, every cell text, with photo links.
//
// make_large_sheet OUTPUT.xlsx [--persons N] [--rows-limit N] [--inline-strings]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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

struct Options
{
    std::string output;
    int persons = 500;
    long rowsLimit = -1;
    bool inlineStrings = false;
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
        else if (!arg.empty() && arg[0] != '-' && options.output.empty())
            options.output = arg;
        else
            return false;
    }
    return !options.output.empty() && options.persons > 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT.xlsx [--persons N] [--rows-limit N] [--inline-strings]\n"
                     "  --persons N       persons in the month (default 500, ten departments)\n"
                     "  --rows-limit N    stop after N data rows (a legacy .xls holds at most 65,536 rows)\n"
                     "  --inline-strings  write in constant-memory mode (inline strings instead of a\n"
                     "                    shared string table)\n",
                     argv[0]);
        return 2;
    }

    // Constant-memory mode keeps hyperlinks (they are collected apart from the
    // rows) but stores every string inline in the sheet instead of in the shared
    // string table, so it is an option rather than the default.
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = options.inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(options.output.c_str(), &workbookOptions);
    if (!workbook) {
        std::fprintf(stderr, "cannot create %s\n", options.output.c_str());
        return 1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "签到记录");
    worksheet_set_column(sheet, 0, 1, 10, nullptr);
    worksheet_set_column(sheet, 2, 3, 12, nullptr);
    worksheet_set_column(sheet, 4, 4, 16, nullptr);

    char period[80];
    std::snprintf(period, sizeof period, "统计时间：%04d-%02d-01 至 %04d-%02d-%02d", Year, Month, Year, Month,
                  Days);
    worksheet_write_string(sheet, 0, 0, period, nullptr);
    worksheet_write_string(sheet, 1, 0, "导出时间：2026-12-01 09:15:32", nullptr);
    for (int column = 0; column < 11; ++column)
        worksheet_write_string(sheet, 2, lxw_col_t(column), Titles[column], nullptr);

    Dice dice(20261101u);
    const std::vector<Person> persons = makePersons(options.persons, dice);
    long rows = 0;
    long links = 0;
    lxw_error error = LXW_NO_ERROR;
    auto writeLink = [&](lxw_row_t row, lxw_col_t column) {
        if (links >= MaxLinksPerSheet)
            return;
        char url[96];
        std::snprintf(url, sizeof url, "https://img.example.com/checkin/%04d/%02d/%016llx.jpg", Year, Month,
                      static_cast<unsigned long long>(dice.bits64()));
        if (const lxw_error e =
                worksheet_write_url_opt(sheet, row, column, url, nullptr, "查看图片", nullptr))
            error = e;
        ++links;
    };

    const auto full = [&] { return options.rowsLimit >= 0 && rows >= options.rowsLimit; };
    for (const Person &person : persons) {
        for (int day = 1; day <= Days && !full(); ++day) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", Year, Month, day);
            const char *remark = dice.chance(3) ? Remarks[dice.below(std::size(Remarks))] : nullptr;
            for (const int seconds : dayCheckIns(dice, day)) {
                if (full())
                    break;
                const lxw_row_t row = lxw_row_t(FirstDataRow + rows);
                worksheet_write_string(sheet, row, 0, person.name.c_str(), nullptr);
                worksheet_write_string(sheet, row, 1, person.department.c_str(), nullptr);
                worksheet_write_string(sheet, row, 2, date, nullptr);
                worksheet_write_string(sheet, row, 3, clockText(seconds).c_str(), nullptr);
                if (remark)
                    worksheet_write_string(sheet, row, 4, remark, nullptr);
                const uint32_t photos = dice.below(100);
                if (photos < 40)
                    writeLink(row, 5);
                if (photos < 10)
                    writeLink(row, 6);
                ++rows;
            }
        }
    }
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "writing a hyperlink failed: %s\n", lxw_strerror(error));
        workbook_close(workbook);
        return 1;
    }
    if (const lxw_error e = workbook_close(workbook)) {
        std::fprintf(stderr, "saving %s failed: %s\n", options.output.c_str(), lxw_strerror(e));
        return 1;
    }
    std::printf("%s: %ld data rows, %d persons, %ld photo links\n", options.output.c_str(), rows,
                options.persons, links);
    return 0;
}

#!/usr/bin/env python3
"""Writes the check-in sheet fixtures of tests/data/sheets.

Each sheet is described here as a flat OpenDocument spreadsheet and saved by
LibreOffice as .xls and .xlsx, so that the reader is tested against files a
real spreadsheet program wrote rather than files of our own making.

    tools/make_test_sheets.py [--soffice PATH] [--out DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

HEADER = ["姓名", "部门", "日期", "时间", "备注", "图1", "图2", "图3", "图4", "图5", "图6"]


class Link:
    def __init__(self, text, href):
        self.text, self.href = text, href


class Date:
    def __init__(self, iso):
        self.iso = iso


class Time:
    def __init__(self, hms):
        self.hms = hms


class DateTime:
    def __init__(self, iso):
        self.iso = iso


class Formula:
    def __init__(self, formula, value):
        self.formula, self.value = formula, value


def cell_xml(value):
    if value is None:
        return "<table:table-cell/>"
    if isinstance(value, Link):
        return ('<table:table-cell office:value-type="string"><text:p>'
                f'<text:a xlink:type="simple" xlink:href={quoteattr(value.href)}>{escape(value.text)}</text:a>'
                '</text:p></table:table-cell>')
    if isinstance(value, Date):
        return (f'<table:table-cell table:style-name="ceDate" office:value-type="date" '
                f'office:date-value="{value.iso}"><text:p>{value.iso}</text:p></table:table-cell>')
    if isinstance(value, Time):
        h, m, s = value.hms.split(":")
        return (f'<table:table-cell table:style-name="ceTime" office:value-type="time" '
                f'office:time-value="PT{h}H{m}M{s}S"><text:p>{value.hms}</text:p></table:table-cell>')
    if isinstance(value, DateTime):
        return (f'<table:table-cell table:style-name="ceDateTime" office:value-type="date" '
                f'office:date-value="{value.iso}"><text:p>{value.iso}</text:p></table:table-cell>')
    if isinstance(value, Formula):
        # Numeric results only: LibreOffice's .xls export stores 0 as the
        # result of a formula that gives text.
        return (f'<table:table-cell table:formula={quoteattr(value.formula)} office:value-type="float" '
                f'office:value="{value.value!r}"><text:p>{value.value!r}</text:p></table:table-cell>')
    if isinstance(value, (int, float)):
        return (f'<table:table-cell office:value-type="float" office:value="{value!r}">'
                f'<text:p>{value!r}</text:p></table:table-cell>')
    return f'<table:table-cell office:value-type="string"><text:p>{escape(value)}</text:p></table:table-cell>'


def table_xml(name, rows):
    out = [f"<table:table table:name={quoteattr(name)}>"]
    for row in rows:
        cells = "".join(cell_xml(v) for v in row) or "<table:table-cell/>"
        out.append(f"<table:table-row>{cells}</table:table-row>")
    out.append("</table:table>")
    return "\n".join(out)


def document_xml(tables, null_date=None):
    settings = ""
    if null_date:
        settings = (f'<table:calculation-settings><table:null-date table:date-value="{null_date}"/>'
                    "</table:calculation-settings>")
    body = "\n".join(table_xml(name, rows) for name, rows in tables)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="NDate">
   <number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/>
   <number:text>-</number:text><number:day number:style="long"/>
  </number:date-style>
  <number:time-style style:name="NTime">
   <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>
   <number:text>:</number:text><number:seconds number:style="long"/>
  </number:time-style>
  <number:date-style style:name="NDateTime">
   <number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/>
   <number:text>-</number:text><number:day number:style="long"/><number:text> </number:text>
   <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>
   <number:text>:</number:text><number:seconds number:style="long"/>
  </number:date-style>
  <style:style style:name="ceDate" style:family="table-cell" style:data-style-name="NDate"/>
  <style:style style:name="ceTime" style:family="table-cell" style:data-style-name="NTime"/>
  <style:style style:name="ceDateTime" style:family="table-cell" style:data-style-name="NDateTime"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
{settings}
{body}
  </office:spreadsheet>
 </office:body>
</office:document>
"""


def photo(n):
    return f"https://static.example.com/checkin/{n}.jpg"


def title_rows():
    return [["考勤签到表"], ["导出时间：2020-07-05 10:00"]]


def sheets():
    """Name -> (tables, options). Every sheet's rows start at row 1."""
    result = {}

    result["normal"] = ([("签到", title_rows() + [
        HEADER,
        ["张三", "技术部", "2020-07-01", "08:01:02", "正常",
         Link("查看", photo("a1")), Link("查看", photo("a2")), "无图", None, None, None],
        ["李四", "技术部", "2020-07-01", "17:30", 3,
         None, None, None, None, None, Link("图片", photo("b6"))],
        ["王五", None, "2020-07-02", "09:00:00", 2.5],
        [None, "行政部", "2020-07-02", "09:10:00", "姓名为空，读到此为止"],
        ["赵六", "行政部", "2020-07-03", "09:20:00", "不应读到", Link("查看", photo("z1"))],
    ])], {})

    shuffled = ["工号", "图2", "时间", "姓名", "图6", "备注", "日期", "图1", "部门", "图4", "图3", "图5"]
    result["shuffled_columns"] = ([("签到", title_rows() + [
        shuffled,
        ["A001", None, "08:00:00", "孙七", Link("看", photo("s6")), "迟到", "2020-07-04",
         Link("看", photo("s1")), "销售部", None, "只有文字", Link("看", photo("s5"))],
    ])], {})

    spaced = ["姓 名", " 部门", "日 期 ", "时  间", "备注", "图 1", "图2 ", " 图3", "图4", "图5", "图 6"]
    result["spaced_titles"] = ([("签到", title_rows() + [
        spaced,
        ["周八", "财务部", "2020-07-05", "12:00:00", "", None, None, None, None, None, None],
    ])], {})

    missing = ["姓名", "日期", "时间", "图1", "图2", "图3", "图4", "图5", "图6"]
    result["missing_titles"] = ([("签到", title_rows() + [
        missing, ["吴九", "2020-07-05", "12:00:00"]])], {})

    in_aa = [t for t in HEADER if t != "时间"] + [None] * 16 + ["时间"]
    result["time_in_aa"] = ([("签到", title_rows() + [in_aa])], {})

    duplicate = ["部门", "姓名", "日期", "时间", "备注", "姓名", "图1", "图2", "图3", "图4", "图5", "图6"]
    result["duplicate_name"] = ([("签到", title_rows() + [
        duplicate, ["研发部", "左边", "2020-07-06", "08:00:00", "", "右边"]])], {})

    typed = [
        HEADER,
        ["张三", 3, Date("2020-07-01"), Time("08:05:09"), 2.5],
        ["李四", 0.1, Date("2020-12-31"), Time("17:00:00"), DateTime("2020-07-01T08:05:09")],
        ["王五", 1e20, Date("1999-01-02"), Time("00:00:00"), Formula("of:=1+2", 3)],
        ["钱十", 1234567.125, Date("2021-02-28"), Time("23:59:59"), -0.5],
    ]
    result["typed_cells"] = ([("签到", title_rows() + typed)], {})
    result["typed_cells_1904"] = ([("签到", title_rows() + typed)], {"null_date": "1904-01-01"})

    result["empty_first_name"] = ([("签到", title_rows() + [
        HEADER,
        [None, "技术部", "2020-07-01", "08:00:00", "无名"],
        ["郑一", "技术部", "2020-07-01", "09:00:00", "不应读到"],
    ])], {})

    result["second_sheet_active"] = ([
        ("旧表", title_rows() + [HEADER, ["旧人", "旧部门", "2019-01-01", "08:00:00", ""]]),
        ("签到", title_rows() + [HEADER, ["新人", "新部门", "2020-07-07", "08:00:00", "",
                                        Link("看", photo("n1"))]]),
    ], {"active": 1})

    # Long and many strings, so that the string table of the .xls is split
    # over several records, inside plain and inside wide characters.
    long_rows = [HEADER]
    for i in range(1, 201):
        latin = f"Staff-{i:03d}-" + "x" * (i % 37)
        wide = f"员工{i:03d}" + "长" * (i % 53)
        remark = ("备注" * (i % 61) if i % 3 else "note-" * (i % 41)) + f"#{i}"
        long_rows.append([latin if i % 2 else wide, f"部门{i % 7}", "2020-07-08", "08:00:00", remark])
    result["long_strings"] = ([("签到", title_rows() + long_rows)], {})
    return result


def convert(soffice, profile, fmt, outdir, paths):
    subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", fmt, "--outdir", outdir] + paths,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def set_active_tab(xlsx_path, tab):
    """LibreOffice ignores the active sheet of a flat file it converts
    without a window, but keeps the one of a workbook it reads; so the active
    sheet is marked in its own first save and it saves the workbook again."""
    with zipfile.ZipFile(xlsx_path) as source:
        parts = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(xlsx_path, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in parts:
            if info.filename == "xl/workbook.xml":
                data = data.replace(b'activeTab="0"', f'activeTab="{tab}"'.encode())
            target.writestr(info, data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--out", default=os.path.join(root, "tests", "data", "sheets"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="pelvanti_sheets_") as work:
        profile = os.path.join(work, "profile")
        flat, staged, final = (os.path.join(work, d) for d in ("flat", "staged", "final"))
        for d in (flat, staged, final):
            os.makedirs(d)

        direct, restaged = [], []
        for name, (tables, options) in sheets().items():
            path = os.path.join(flat, name + ".fods")
            with open(path, "w", encoding="utf-8") as f:
                f.write(document_xml(tables, options.get("null_date")))
            (restaged if "active" in options else direct).append((path, options))

        paths = [p for p, _ in direct]
        convert(args.soffice, profile, "xls", final, paths)
        convert(args.soffice, profile, "xlsx", final, paths)

        if restaged:
            convert(args.soffice, profile, "xlsx", staged, [p for p, _ in restaged])
            staged_paths = []
            for path, options in restaged:
                xlsx = os.path.join(staged, os.path.splitext(os.path.basename(path))[0] + ".xlsx")
                set_active_tab(xlsx, options["active"])
                staged_paths.append(xlsx)
            convert(args.soffice, profile, "xls", final, staged_paths)
            convert(args.soffice, profile, "xlsx", final, staged_paths)

        for name in sorted(os.listdir(final)):
            shutil.copy(os.path.join(final, name), os.path.join(args.out, name))

    # Files that are no workbooks, or no longer whole ones.
    with open(os.path.join(args.out, "not_a_sheet.xls"), "w", encoding="utf-8") as f:
        f.write("姓名,部门,日期\n这不是表格文件\n")
    for ext in ("xls", "xlsx"):
        with open(os.path.join(args.out, f"normal.{ext}"), "rb") as f:
            data = f.read()
        with open(os.path.join(args.out, f"truncated.{ext}"), "wb") as f:
            f.write(data[: len(data) // 2])
    print(f"wrote {len(os.listdir(args.out))} files to {args.out}")


if __name__ == "__main__":
    sys.exit(main())

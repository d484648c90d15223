#!/usr/bin/env python3
"""Builds the example check-in sheet that Pelvanti hands out as its template.

The sheet is written as a flat OpenDocument spreadsheet (.fods) and converted
to a legacy .xls workbook by LibreOffice, so the bundled file is a genuine
BIFF8 workbook as a spreadsheet program writes it, hyperlinks included.

Usage: tools/make_example_sheet.py [OUTPUT.xls]
Default output: src/import/resources/check_in_template.xls

The content is generated from a fixed seed, so every run gives the same rows.
"""

import datetime
import os
import pathlib
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "src" / "import" / "resources" / "check_in_template.xls"

YEAR, MONTH, DAYS = 2026, 11, 30
TITLES = ["姓名", "部门", "日期", "时间", "备注", "图1", "图2", "图3", "图4", "图5", "图6"]
PHOTO_HOST = "https://img.example.com/checkin/%04d/%02d/" % (YEAR, MONTH)
PHOTO_TEXT = "查看图片"

# name -> (department, habits)
PEOPLE = {
    "陈晓东": ("生产部", {"weekend": [14]}),
    "李芳": ("生产部", {"absent": [18], "missing": {10: "morning_end", 24: "afternoon_start"}}),
    "王建国": ("生产部", {"early_shift": [2, 3, 4, 5, 6, 9, 10, 11, 12, 13], "remark": {12: "设备检修"}}),
    "赵敏": ("生产部", {"evening": [16, 17, 18, 19, 20, 23, 24, 25], "missing": {6: "afternoon_end"}}),
    "刘洋": ("销售部", {"remark": {5: "外出拜访客户", 12: "外出拜访客户", 19: "客户现场签到"},
                        "half_absent": [25]}),
    "孙丽华": ("销售部", {"weekend": [7, 21], "weekend_mornings": True,
                          "early_leave": [13, 27], "remark": {26: "参加展会"}}),
}


def is_weekend(day):
    return datetime.date(YEAR, MONTH, day).weekday() >= 5


def clock(rng, start, end):
    """A random time of day between two "HH:MM" bounds, as "HH:MM:SS"."""
    def minutes(text):
        h, m = text.split(":")
        return int(h) * 60 + int(m)
    seconds = rng.randint(minutes(start) * 60, minutes(end) * 60 - 1)
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def day_check_ins(rng, day, habits):
    """The (time, remark) pairs of one person-day."""
    if day in habits.get("absent", []):
        return []
    weekend = is_weekend(day)
    if weekend and day not in habits.get("weekend", []):
        return []

    slots = {}
    if day in habits.get("early_shift", []):
        slots["early_start"] = clock(rng, "05:30", "06:25")
        slots["early_confirm"] = clock(rng, "07:02", "07:28")

    late = rng.random() < 0.06
    slots["morning_start"] = clock(rng, "08:46", "08:58") if late else clock(rng, "08:12", "08:44")
    slots["morning_end"] = clock(rng, "11:46", "12:10")
    if day not in habits.get("half_absent", []) and not (weekend and habits.get("weekend_mornings")):
        late = rng.random() < 0.04
        slots["afternoon_start"] = clock(rng, "15:17", "15:26") if late else clock(rng, "14:46", "15:08")
        if day in habits.get("early_leave", []):
            slots["afternoon_end"] = "18:05:%02d" % rng.randint(0, 59)
        else:
            slots["afternoon_end"] = clock(rng, "18:16", "18:40")
    slots.pop(habits.get("missing", {}).get(day), None)
    times = list(slots.values())

    if day in habits.get("evening", []):
        times.append(clock(rng, "18:48", "19:10"))
        times.append(clock(rng, "20:05", "20:55"))
        times.append(clock(rng, "21:50", "22:40"))

    remark = habits.get("remark", {}).get(day, "")
    return [(t, remark) for t in sorted(times)]


def build_rows():
    rng = random.Random(20261101)
    rows = []
    for name in sorted(PEOPLE, key=lambda n: (PEOPLE[n][0], n)):
        department, habits = PEOPLE[name]
        for day in range(1, DAYS + 1):
            date = "%04d-%02d-%02d" % (YEAR, MONTH, day)
            for time, remark in day_check_ins(rng, day, habits):
                photos = []
                if remark or rng.random() < 0.85:
                    photos.append(PHOTO_HOST + "%016x.jpg" % rng.getrandbits(64))
                    if remark or rng.random() < 0.2:
                        photos.append(PHOTO_HOST + "%016x.jpg" % rng.getrandbits(64))
                rows.append((name, department, date, time, remark, photos))
    return rows


def cell(text=None, link=None):
    if text is None:
        return "<table:table-cell/>"
    body = escape(text)
    if link:
        body = "<text:a xlink:type=\"simple\" xlink:href=%s>%s</text:a>" % (quoteattr(link), body)
    return "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>%s</text:p></table:table-cell>" % body


def row(cells, style="ro1"):
    return "<table:table-row table:style-name=\"%s\">%s</table:table-row>" % (style, "".join(cells))


def build_fods(rows):
    lines = [
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<office:document"
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
        " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
        " office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">",
        "<office:meta><meta:creation-date>2026-12-01T09:15:32</meta:creation-date></office:meta>",
        "<office:automatic-styles>",
        "<style:style style:name=\"co1\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"2.2cm\"/></style:style>",
        "<style:style style:name=\"co2\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"2.6cm\"/></style:style>",
        "<style:style style:name=\"co3\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"3.6cm\"/></style:style>",
        "<style:style style:name=\"ro1\" style:family=\"table-row\">"
        "<style:table-row-properties style:row-height=\"0.5cm\" style:use-optimal-row-height=\"false\"/></style:style>",
        "</office:automatic-styles>",
        "<office:body><office:spreadsheet>",
        "<table:table table:name=\"签到记录\">",
        "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"2\"/>",
        "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"2\"/>",
        "<table:table-column table:style-name=\"co3\"/>",
        "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"6\"/>",
        row([cell("统计时间：%04d-%02d-01 至 %04d-%02d-%02d" % (YEAR, MONTH, YEAR, MONTH, DAYS))]),
        row([cell("导出时间：2026-12-01 09:15:32")]),
        row([cell(t) for t in TITLES]),
    ]
    for name, department, date, time, remark, photos in rows:
        cells = [cell(name), cell(department), cell(date), cell(time), cell(remark) if remark else cell()]
        cells += [cell(PHOTO_TEXT, link) for link in photos]
        lines.append(row(cells))
    lines += ["</table:table>", "</office:spreadsheet></office:body>", "</office:document>"]
    return "\n".join(lines) + "\n"


def convert(fods_path, out_dir):
    profile = tempfile.mkdtemp(prefix="pelvanti-soffice-")
    try:
        subprocess.run(
            ["soffice", "-env:UserInstallation=" + pathlib.Path(profile).as_uri(), "--headless",
             "--convert-to", "xls", "--outdir", str(out_dir), str(fods_path)],
            check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def workbook_stream(data):
    """The "Workbook" stream of a compound document, following its sector chain."""
    if not data.startswith(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"):
        sys.exit("conversion did not give a compound-document workbook")
    sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    fat_sectors, first_dir = struct.unpack_from("<II", data, 0x2C)
    first_difat, difat_count = struct.unpack_from("<II", data, 0x44)

    def sector(index):
        start = (index + 1) * sector_size
        return data[start:start + sector_size]

    difat = list(struct.unpack_from("<109I", data, 0x4C))
    next_difat = first_difat
    for _ in range(difat_count):
        entries = struct.unpack("<%dI" % (sector_size // 4), sector(next_difat))
        difat += entries[:-1]
        next_difat = entries[-1]
    fat = []
    for index in difat[:fat_sectors]:
        fat += struct.unpack("<%dI" % (sector_size // 4), sector(index))

    def chain(first):
        out, index = [], first
        while index < 0xFFFFFFFA:
            out.append(sector(index))
            index = fat[index]
        return b"".join(out)

    directory = chain(first_dir)
    for offset in range(0, len(directory), 128):
        entry = directory[offset:offset + 128]
        name_length = struct.unpack_from("<H", entry, 0x40)[0]
        name = entry[:max(name_length - 2, 0)].decode("utf-16-le")
        if name == "Workbook":
            start, size = struct.unpack_from("<IQ", entry, 0x74)
            return chain(start)[:size]
    sys.exit("no Workbook stream in the converted file")


def hyperlinks(stream):
    """(row, column, address) of every hyperlink record of the first sheet, 0-based."""
    out, offset = [], 0
    while offset + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, offset)
        body = stream[offset + 4:offset + 4 + length]
        offset += 4 + length
        if kind == 0x01B8:  # HLINK
            first_row, _, first_col, _ = struct.unpack_from("<4H", body)
            match = re.search(rb"h\0t\0t\0p\0s\0:\0(?:[^\0]\0)+", body)
            out.append((first_row, first_col, match.group(0).decode("utf-16-le") if match else ""))
    return out


def check_links(xls_bytes, rows):
    """The converted workbook must hold exactly the photo links of the rows, in their cells."""
    expected = {(3 + i, 5 + j, link) for i, r in enumerate(rows) for j, link in enumerate(r[5])}
    found = set(hyperlinks(workbook_stream(xls_bytes)))
    if found != expected:
        sys.exit("hyperlinks differ after conversion: %d expected, %d found, %d missing"
                 % (len(expected), len(found), len(expected - found)))
    return len(found)


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    rows = build_rows()
    with tempfile.TemporaryDirectory(prefix="pelvanti-sheet-") as work:
        fods = pathlib.Path(work) / "check_in_template.fods"
        fods.write_text(build_fods(rows), encoding="utf-8")
        convert(fods, work)
        data = (pathlib.Path(work) / "check_in_template.xls").read_bytes()
    links = check_links(data, rows)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(data)
    print("%s: %d rows, %d photo links, %d bytes" % (output, len(rows), links, len(data)))


if __name__ == "__main__":
    main()

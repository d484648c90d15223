#!/usr/bin/python3
"""Writes the sheets of tests/data/sheets/golden: the first rows of the bundled
example sheet as other programs save them, for the reader to read into the
same rows as the example sheet itself.

- template_libreoffice.xlsx: saved by LibreOffice Calc (shared strings).
- template_openpyxl.xlsx: saved by openpyxl (Debian's python3-openpyxl), which
  writes every text as an inline string, non-ASCII characters as character
  references.
- template_rich_names.xlsx: saved by LibreOffice Calc after the names were
  given rich-text runs (the first character bold), so each name is stored as
  runs.

    pelvanti-cli template /tmp/t && tools/make_golden_sheets.py /tmp/t/签到表模板_*.xls [--rows N] [--out DIR]

Needs /usr/bin/python3 with python3-openpyxl, and soffice (LibreOffice).
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

HEADER_ROW = 3  # the titles; data from the row after


def soffice_convert(source, out_dir, soffice):
    """Saves `source` as .xlsx into out_dir with LibreOffice; returns the path."""
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(
            [soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "xlsx",
             "--outdir", out_dir, source],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    written = os.path.join(out_dir, os.path.splitext(os.path.basename(source))[0] + ".xlsx")
    if not os.path.exists(written):
        sys.exit(f"LibreOffice wrote nothing for {source}")
    return written


def trimmed(workbook_path, rows, out_path):
    """The sheet cut to its title rows and `rows` data rows, saved by openpyxl."""
    book = openpyxl.load_workbook(workbook_path)
    sheet = book.active
    last = HEADER_ROW + rows
    if sheet.max_row > last:
        sheet.delete_rows(last + 1, sheet.max_row - last)
    for cell_range in list(sheet.merged_cells.ranges):
        if cell_range.min_row > last:
            sheet.merged_cells.remove(cell_range)
    # Links of the rows cut off go with them.
    sheet._hyperlinks = [link for link in sheet._hyperlinks
                         if openpyxl.utils.cell.coordinate_to_tuple(link.ref.split(":")[0])[0] <= last]
    for row in sheet.iter_rows(min_row=1, max_row=last):
        for cell in row:
            if cell.hyperlink is not None and cell.row > last:
                cell.hyperlink = None
    book.save(out_path)


def with_rich_names(xlsx_path, out_path):
    """The names of the data rows (column A, shared strings) as two runs, the
    first character bold."""
    with zipfile.ZipFile(xlsx_path) as source:
        parts = {name: source.read(name) for name in source.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
    name_indexes = set()
    for number, index in re.findall(r'<c r="A(\d+)"[^>]*t="s"[^>]*><v>(\d+)</v>', sheet):
        if int(number) > HEADER_ROW:
            name_indexes.add(int(index))
    strings = parts["xl/sharedStrings.xml"].decode("utf-8")
    items = re.split(r"(<si>.*?</si>)", strings)
    position = 0
    for i, item in enumerate(items):
        if not item.startswith("<si>"):
            continue
        match = re.fullmatch(r"<si><t(?: [^>]*)?>([^<]+)</t></si>", item)
        if position in name_indexes and match and len(match.group(1)) > 1:
            text = match.group(1)
            items[i] = ('<si><r><rPr><b val="true"/><sz val="10"/></rPr><t>' + text[0] +
                        '</t></r><r><rPr><sz val="10"/></rPr><t>' + text[1:] + "</t></r></si>")
        position += 1
    parts["xl/sharedStrings.xml"] = "".join(items).encode("utf-8")
    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED) as target:
        for name, data in parts.items():
            target.writestr(name, data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("template", help="the example sheet (.xls) written by pelvanti-cli template")
    parser.add_argument("--rows", type=int, default=24, help="data rows kept (default 24)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                      "sheets", "golden"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory() as work:
        full = soffice_convert(args.template, work, args.soffice)
        cut = os.path.join(work, "cut.xlsx")
        trimmed(full, args.rows, cut)

        # openpyxl: its own writing of the cut sheet.
        shutil.copy(cut, os.path.join(args.out, "template_openpyxl.xlsx"))

        # LibreOffice: the cut sheet opened and saved again by Calc.
        calc_dir = os.path.join(work, "calc")
        os.makedirs(calc_dir)
        calc = soffice_convert(cut, calc_dir, args.soffice)
        shutil.copy(calc, os.path.join(args.out, "template_libreoffice.xlsx"))

        # Rich names: runs put into Calc's strings, then saved by Calc again.
        rich_source = os.path.join(work, "rich.xlsx")
        with_rich_names(calc, rich_source)
        rich_dir = os.path.join(work, "rich")
        os.makedirs(rich_dir)
        rich = soffice_convert(rich_source, rich_dir, args.soffice)
        shutil.copy(rich, os.path.join(args.out, "template_rich_names.xlsx"))

    for name in sorted(glob.glob(os.path.join(args.out, "*.xlsx"))):
        print(name, os.path.getsize(name))


if __name__ == "__main__":
    main()

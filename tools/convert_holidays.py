#!/usr/bin/env python3
"""Converts the public-holiday dataset of the npm package chinese-days into
the table the settings page fills the holiday and weekend lists from.

    npm pack chinese-days@1.5.7          # in a scratch folder, not here
    tar xzf chinese-days-1.5.7.tgz
    tools/convert_holidays.py package > src/settings/resources/official_holidays.txt

The dataset lists per year (dist/years/YYYY.json) every day off of a holiday
block ("holidays"), the weekdays among them that are only days off in lieu
("inLieuDays") and the Saturdays and Sundays that are worked instead
("workdays"); each entry names its block with the number of statutory
holiday days ("Spring Festival,春节,4"). Pay law tells three kinds of day
apart, and so does the table:

    H  statutory holiday (work on it is holiday work)
    R  another day off of the block: its Saturdays and Sundays and its days
       in lieu (work on it is weekend work)
    W  make-up workday (a Saturday or Sunday that is a working day)

A block is a run of consecutive days off; its statutory days are its days
minus its weekend days minus its days in lieu, and must number what its
names say (the counts of all names in the run added up). Some older years of
the dataset do not add up (a festival on a Sunday, a block extended by
decree, days in lieu missing); such a year is left out of the table and
named on stderr, so the program asks for an iCalendar file for it instead.
"""

import datetime
import glob
import json
import os
import sys


def load(package):
    years = {}
    for path in sorted(glob.glob(os.path.join(package, "dist", "years", "[0-9]" * 4 + ".json"))):
        year = int(os.path.basename(path)[:4])
        with open(path, encoding="utf-8") as f:
            years[year] = json.load(f)
    if not years:
        sys.exit("no dist/years/YYYY.json under " + package)
    return years


def label(entry):
    # "Spring Festival,春节,4" -> ("春节", 4)
    parts = entry.split(",")
    return parts[-2].strip(), int(parts[-1])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: convert_holidays.py PACKAGE_FOLDER > official_holidays.txt")
    package = sys.argv[1]
    years = load(package)
    with open(os.path.join(package, "package.json"), encoding="utf-8") as f:
        version = json.load(f).get("version", "?")

    days_off, in_lieu, workdays = {}, set(), {}
    for data in years.values():
        for date, entry in data.get("holidays", {}).items():
            days_off[datetime.date.fromisoformat(date)] = label(entry)
        in_lieu.update(datetime.date.fromisoformat(d) for d in data.get("inLieuDays", {}))
        for date, entry in data.get("workdays", {}).items():
            workdays[datetime.date.fromisoformat(date)] = label(entry)

    kinds = {}
    blocks = []
    for day in sorted(days_off):
        if blocks and (day - blocks[-1][-1]).days == 1:
            blocks[-1].append(day)
        else:
            blocks.append([day])
    bad_years = set()
    for block in blocks:
        names = dict(days_off[d] for d in block)
        statutory = [d for d in block if d.weekday() < 5 and d not in in_lieu]
        if len(statutory) != sum(names.values()):
            bad_years.update(d.year for d in block)
            print("left out: %s..%s %s gives %d statutory days" % (block[0], block[-1], names, len(statutory)),
                  file=sys.stderr)
        for d in block:
            kinds[d] = "H" if d in statutory else "R"
    for d in workdays:
        kinds[d] = "W"

    kept = sorted(y for y in years if y not in bad_years)
    print("# Public holidays of the People's Republic of China and their make-up workdays.")
    print("# Converted by tools/convert_holidays.py from the npm package chinese-days %s" % version)
    print("# (MIT licence, see official_holidays.LICENSE). One day a line: date, kind, block name")
    print("# and its number of statutory days. H statutory holiday, R other day off of the")
    print("# block, W make-up workday. \"years\" lists the years the table knows in full.")
    print("years " + " ".join(str(y) for y in kept))
    for d in sorted(kinds):
        if d.year not in kept:
            continue
        name, count = workdays[d] if kinds[d] == "W" else days_off[d]
        print("%s %s %s %d" % (d.isoformat(), kinds[d], name, count))
    print("years kept: %s; left out: %s" % (" ".join(map(str, kept)), " ".join(map(str, sorted(bad_years)))),
          file=sys.stderr)


if __name__ == "__main__":
    main()

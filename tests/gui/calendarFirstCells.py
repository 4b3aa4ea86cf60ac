#!/usr/bin/env python3
"""Writes calendarFirstCells.h: the first cell of the calendar's grid for every month from 1900
to 2100, from Python's own calendar (weeks starting on Sunday): the week that holds the 1st,
one week earlier. Each entry is the day of the month of that cell; the cell always lies in the
month before.

    calendarFirstCells.py > calendarFirstCells.h
"""
import calendar
import datetime

weeks = calendar.Calendar(firstweekday=6)
days = []
for year in range(1900, 2101):
    for month in range(1, 13):
        first = weeks.monthdatescalendar(year, month)[0][0] - datetime.timedelta(days=7)
        assert first < datetime.date(year, month, 1)
        days.append(first.day)

print("/* Made by calendarFirstCells.py from Python's calendar: the day of the month of the grid's")
print("   first cell (in the month before) for each month from January 1900 to December 2100. */")
print("#pragma once")
print()
print("constexpr int calendarFirstCellYear = 1900, calendarLastCellYear = 2100;")
print("constexpr unsigned char calendarFirstCells[] = {")
for i in range(0, len(days), 24):
    print("    " + ", ".join(str(d) for d in days[i:i + 24]) + ",")
print("};")

"""Reads an iCalendar feed with python3-icalendar, the parser calendar programs build on, and
prints what the tests check: the VTIMEZONE's offsets beside the zone database's, and every
event's UID, local start and end, recurrence and summary.

usage: read_calendar.py FEED.ics YEAR   (the year whose offsets are compared)
"""
import datetime
import sys

import icalendar
import pytz

with open(sys.argv[1], "rb") as f:
    cal = icalendar.Calendar.from_ical(f.read())

print("CALENDAR", cal.get("PRODID"), cal.get("REFRESH-INTERVAL").to_ical().decode(),
      cal.get("X-PUBLISHED-TTL"))
zones = cal.walk("VTIMEZONE")
assert len(zones) == 1, "one VTIMEZONE"
tzid = str(zones[0]["TZID"])
ours, database = zones[0].to_tz(), pytz.timezone(tzid)
year = int(sys.argv[2])
for month in range(1, 13):
    for day in (1, 15):
        t = datetime.datetime(year, month, day, 12, 0)
        a, b = ours.localize(t).utcoffset(), database.localize(t).utcoffset()
        print("OFFSET", t.isoformat(), int(a.total_seconds()), int(b.total_seconds()))
for ev in cal.walk("VEVENT"):
    start, end = ev.decoded("DTSTART"), ev.decoded("DTEND")
    assert str(ev["DTSTART"].params["TZID"]) == tzid
    assert ev.decoded("DTSTAMP").tzinfo is not None
    rule = ev.get("RRULE")
    print("EVENT", ev["UID"], start.strftime("%Y/%m/%d %H:%M:%S"), end.strftime("%Y/%m/%d %H:%M:%S"),
          rule.to_ical().decode() if rule else "-", ev["SUMMARY"].replace(" ", "_"),
          str(ev.get("DESCRIPTION", "-")).replace("\n", "|").replace(" ", "_"))

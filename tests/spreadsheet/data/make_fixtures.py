#!/usr/bin/python3
"""Regenerates the workbook fixtures of the spreadsheet tests.

Run from anywhere: /usr/bin/python3 tests/spreadsheet/data/make_fixtures.py
- openpyxl_network.xlsx: a small exchanger sheet as openpyxl writes it (shared strings, numbers,
  booleans, a formula without a cached value), with the second sheet active.
- crafted_*.xlsx/.xlsm: XML written by hand for what openpyxl 3.0 cannot write: rich-text runs,
  inline strings, escapes, namespace prefixes, absolute relationship targets, cached formula
  values of every type, rows and cells without references.
- hostile_*.xlsx: broken or malicious files; every one must fail to open with a clear reason.
"""
import os
import struct
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="{main}"/>
</Types>"""
XLSX_MAIN = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"
XLSM_MAIN = "application/vnd.ms-excel.sheet.macroEnabled.main+xml"

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def workbook_xml(sheets, active=0, prefix=""):
    p = prefix + ":" if prefix else ""
    ns = f'xmlns:{prefix}="{MAIN_NS}"' if prefix else f'xmlns="{MAIN_NS}"'
    entries = "".join(f'<{p}sheet name="{name}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                      for i, name in enumerate(sheets))
    return (f'<?xml version="1.0" encoding="UTF-8"?><{p}workbook {ns} xmlns:r="{REL}">'
            f'<{p}bookViews><{p}workbookView activeTab="{active}"/></{p}bookViews>'
            f'<{p}sheets>{entries}</{p}sheets></{p}workbook>')


def workbook_rels(targets, shared="sharedStrings.xml"):
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}worksheet" Target="{t}"/>'
                   for i, t in enumerate(targets))
    if shared:
        rels += f'<Relationship Id="rIdS" Type="{REL}sharedStrings" Target="{shared}"/>'
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns='
            f'"http://schemas.openxmlformats.org/package/2006/relationships">{rels}</Relationships>')


def sheet_xml(rows_xml, prefix=""):
    p = prefix + ":" if prefix else ""
    ns = f'xmlns:{prefix}="{MAIN_NS}"' if prefix else f'xmlns="{MAIN_NS}"'
    return (f'<?xml version="1.0" encoding="UTF-8"?><{p}worksheet {ns}>'
            f'<{p}sheetData>{rows_xml}</{p}sheetData></{p}worksheet>')


def sst_xml(items):
    return (f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN_NS}" count="{len(items)}" '
            f'uniqueCount="{len(items)}">{"".join(items)}</sst>')


def write_package(name, parts, main=XLSX_MAIN):
    path = os.path.join(HERE, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        if "[Content_Types].xml" not in parts:
            z.writestr("[Content_Types].xml", CONTENT_TYPES.format(main=main))
        for part, data in parts.items():
            z.writestr(part, data)
    return path


def minimal_parts(sheet_rows, shared_items=()):
    return {
        "_rels/.rels": ROOT_RELS,
        "xl/workbook.xml": workbook_xml(["Sheet1"]),
        "xl/_rels/workbook.xml.rels": workbook_rels(["worksheets/sheet1.xml"]),
        "xl/sharedStrings.xml": sst_xml(list(shared_items)),
        "xl/worksheets/sheet1.xml": sheet_xml(sheet_rows),
    }


def make_openpyxl_network():
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    notes["A1"] = "not the active sheet"
    ws = wb.create_sheet("Network")
    ws.append(["Heat Exchanger", "Type", "Cold stream", "Tin", None, "Tout"])
    ws.append([None, None, None, "C", None, "C"])
    ws.append(["E-101", "exchanger", "Crude", 25, None, 118.5])
    ws.append(["H-201", "heater", "Feed", "  140.25 ", None, True])
    ws["G3"] = "=D3+F3"
    wb.active = 1
    wb.save(os.path.join(HERE, "openpyxl_network.xlsx"))


def make_crafted():
    shared = [
        "<si><t>Crude</t></si>",
        '<si><r><rPr><b/></rPr><t>Reactor </t></r><r><t xml:space="preserve">effluent</t></r>'
        "<rPh sb=\"0\" eb=\"1\"><t>hint</t></rPh></si>",
        "<si><t>line_x000D_break</t></si>",
        '<si><t xml:space="preserve"> </t></si>',
    ]
    rows = (
        '<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c>'
        '<x:c r="C1" t="s"><x:v>2</x:v></x:c><x:c r="D1" t="s"><x:v>3</x:v></x:c></x:row>'
        '<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>inline text</x:t></x:is></x:c>'
        '<x:c r="B2" t="inlineStr"><x:is><x:r><x:t>rich </x:t></x:r><x:r><x:t>inline</x:t></x:r>'
        "</x:is></x:c></x:row>"
        '<x:row r="3"><x:c r="A3" t="str"><x:f>"E"&amp;"1"</x:f><x:v>E1</x:v></x:c>'
        '<x:c r="B3"><x:f>2*3</x:f><x:v>6</x:v></x:c>'
        '<x:c r="C3" t="b"><x:f>1&gt;0</x:f><x:v>1</x:v></x:c>'
        '<x:c r="D3" t="e"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c>'
        '<x:c r="E3"><x:f>NOW()</x:f></x:c></x:row>'
        # Rows and cells without references follow their predecessors: row 4, cells A4..C4.
        "<x:row><x:c><x:v>1.5</x:v></x:c><x:c t=\"b\"><x:v>0</x:v></x:c>"
        "<x:c><x:v>-2.5E-3</x:v></x:c></x:row>"
        '<x:row r="6"><x:c r="B6"><x:f t="shared" ref="B6:B7" si="0">A6*2</x:f><x:v>4</x:v></x:c></x:row>'
        '<x:row r="7"><x:c r="B7"><x:f t="shared" si="0"/><x:v>8</x:v></x:c>'
        '<x:c r="XFD7"><x:v>7</x:v></x:c></x:row>'
        # Rows out of order and a cell written twice: the sheet is sorted, the last write wins.
        '<x:row r="9"><x:c r="A9"><x:v>9</x:v></x:c></x:row>'
        '<x:row r="8"><x:c r="A8"><x:v>1</x:v></x:c><x:c r="A8"><x:v>8</x:v></x:c></x:row>'
        '<x:row r="1048576"><x:c r="A1048576"><x:v>99</x:v></x:c></x:row>'
    )
    first = sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row>')
    for name, main in (("crafted_rich.xlsx", XLSX_MAIN), ("crafted_rich.xlsm", XLSM_MAIN)):
        write_package(name, {
            "_rels/.rels": ROOT_RELS,
            "xl/workbook.xml": workbook_xml(["First", "Data"], active=1, prefix="x"),
            # Absolute targets, as some producers write them.
            "xl/_rels/workbook.xml.rels": workbook_rels(
                ["/xl/worksheets/sheet1.xml", "/xl/worksheets/sheet2.xml"],
                shared="/xl/sharedStrings.xml"),
            "xl/sharedStrings.xml": sst_xml(shared),
            "xl/worksheets/sheet1.xml": first,
            "xl/worksheets/sheet2.xml": sheet_xml(rows, prefix="x"),
        }, main=main)


def patch_sizes(path, part, claimed):
    """Makes the headers of one part claim `claimed` uncompressed bytes."""
    data = bytearray(open(path, "rb").read())
    name = part.encode()
    # (signature, offset of the size field, offset of the name length, offset of the name)
    for signature, size_at, length_at, name_at in ((b"PK\x03\x04", 22, 26, 30),
                                                   (b"PK\x01\x02", 24, 28, 46)):
        i = data.find(signature)
        while i >= 0:
            length = struct.unpack_from("<H", data, i + length_at)[0]
            if data[i + name_at:i + name_at + length] == name:
                struct.pack_into("<I", data, i + size_at, claimed)
            i = data.find(signature, i + 4)
    open(path, "wb").write(data)


def make_hostile():
    with open(os.path.join(HERE, "hostile_not_a_zip.xlsx"), "w") as f:
        f.write("Heat Exchanger,Type\nE-101,heater\n")
    good = write_package("hostile_truncated.xlsx", minimal_parts('<row r="1"><c r="A1"><v>1</v></c></row>'))
    data = open(good, "rb").read()
    open(good, "wb").write(data[: len(data) // 2])

    parts = minimal_parts('<row r="1"><c r="A1"><v>1</v></c></row>')
    del parts["xl/workbook.xml"]
    write_package("hostile_no_workbook.xlsx", parts)

    parts = minimal_parts("")
    parts["xl/workbook.xml"] = workbook_xml([])
    write_package("hostile_no_sheet.xlsx", parts)

    parts = minimal_parts("")
    del parts["xl/worksheets/sheet1.xml"]
    write_package("hostile_missing_sheet_part.xlsx", parts)

    parts = minimal_parts("")
    parts["xl/worksheets/sheet1.xml"] = sheet_xml('<row r="1"><c r="A1"><v>1</v></row>')
    write_package("hostile_bad_xml.xlsx", parts)

    cells = {
        "hostile_column_out_of_range.xlsx": '<row r="1"><c r="XFE1"><v>1</v></c></row>',
        "hostile_row_out_of_range.xlsx": '<row r="1"><c r="A1048577"><v>1</v></c></row>',
        "hostile_malformed_ref.xlsx": '<row r="1"><c r="1A"><v>1</v></c></row>',
        "hostile_bad_row_number.xlsx": '<row r="-3"><c><v>1</v></c></row>',
        "hostile_bad_number.xlsx": '<row r="1"><c r="A1"><v>12abc</v></c></row>',
        "hostile_sst_out_of_range.xlsx": '<row r="1"><c r="A1" t="s"><v>2</v></c></row>',
        "hostile_sst_huge.xlsx":
            '<row r="1"><c r="A1" t="s"><v>99999999999999999999999999</v></c></row>',
        "hostile_sst_negative.xlsx": '<row r="1"><c r="A1" t="s"><v>-1</v></c></row>',
        "hostile_long_ref.xlsx": '<row r="1"><c r="' + "A" * 100000 + '1"><v>1</v></c></row>',
    }
    for name, row in cells.items():
        write_package(name, minimal_parts(row, ["<si><t>a</t></si>", "<si><t>b</t></si>"]))

    parts = minimal_parts("")
    parts["xl/worksheets/sheet1.xml"] = sheet_xml(
        '<row r="1"><c r="A1"><v>1</v></c></row>').replace(
        "</worksheet>", "<extLst>" + "<e>" * 5000 + "</e>" * 5000 + "</extLst></worksheet>")
    write_package("hostile_deep.xlsx", parts)

    # 80 MiB of blanks inside the sheet: about 80 KB compressed.
    parts = minimal_parts("")
    parts["xl/worksheets/sheet1.xml"] = sheet_xml(" " * (80 << 20))
    write_package("hostile_bomb.xlsx", parts)

    # 300,000 empty rows (about 2 KB compressed) in a sheet that never closes: the row limit is
    # met before the parse, which would build a tree of them first.
    parts = minimal_parts("")
    parts["xl/worksheets/sheet1.xml"] = sheet_xml("<row/>" * 300000).replace("</sheetData></worksheet>", "")
    write_package("hostile_many_rows.xlsx", parts)

    # The headers claim 100 bytes while the sheet inflates to 2 MiB.
    parts = minimal_parts("")
    parts["xl/worksheets/sheet1.xml"] = sheet_xml(" " * (2 << 20))
    patch_sizes(write_package("hostile_lying_size.xlsx", parts), "xl/worksheets/sheet1.xml", 100)


if __name__ == "__main__":
    make_openpyxl_network()
    make_crafted()
    make_hostile()

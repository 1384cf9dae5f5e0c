#!/usr/bin/python3
"""Reads an .xls file with xlrd, an independent reader of the format, and
prints what the tests check: one fact per line, tab-separated, with tabs,
newlines and backslashes in texts escaped.

usage: read_xls.py FILE [ROWS]
ROWS limits the cells and row facts printed, e.g. "0-3,19999" (default all).
Exits non-zero with the reader's message when the file cannot be read.
"""
import io
import struct
import sys

import xlrd
from xlrd import compdoc

CELL_TYPES = {
    xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
    xlrd.XL_CELL_BOOLEAN: 'boolean', xlrd.XL_CELL_ERROR: 'error', xlrd.XL_CELL_BLANK: 'blank',
}


def esc(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')


def out(*fields):
    print('\t'.join(str(f) for f in fields))


def parse_rows(spec):
    if not spec:
        return None
    wanted = []
    for part in spec.split(','):
        lo, _, hi = part.partition('-')
        wanted.append((int(lo), int(hi or lo)))
    return lambda r: any(lo <= r <= hi for lo, hi in wanted)


def rgb(book, index):
    colour = book.colour_map.get(index)
    return '-' if colour is None else '%02X%02X%02X' % colour


def cell_value(book, cell):
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return repr(float(cell.value))
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return esc(cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return str(int(cell.value))
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, '?')
    return ''


def dump_sheets(book, wanted):
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out('sheet', si, esc(sh.name), sh.nrows, sh.ncols)
        for r in range(sh.nrows):
            if wanted and not wanted(r):
                continue
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                fill = rgb(book, xf.background.pattern_colour_index) if xf.background.fill_pattern == 1 else '-'
                out('cell', si, r, c, CELL_TYPES[cell.ctype], cell_value(book, cell),
                    esc(book.format_map[xf.format_key].format_str), int(font.bold),
                    rgb(book, font.colour_index), fill, xf.alignment.hor_align)
        for rlo, rhi, clo, chi in sh.merged_cells:
            out('merge', si, rlo, rhi - 1, clo, chi - 1)
        for r, info in sorted(sh.rowinfo_map.items()):
            if wanted and not wanted(r):
                continue
            out('row', si, r, info.outline_level, info.hidden, info.outline_group_starts_ends)
        for c, info in sorted(sh.colinfo_map.items()):
            out('col', si, c, info.width)


def check_stream(data, book):
    """Walks the raw records of the Workbook stream: the largest record, the
    CONTINUE records of the SST, and whether every EXTSST bucket points at
    the start of the right string."""
    records = []
    pos = 0
    while pos + 4 <= len(data):
        rc, length = struct.unpack_from('<HH', data, pos)
        if rc == 0 and length == 0:
            break   # padding after the last substream
        records.append((pos, rc, length))
        pos += 4 + length
    out('stream', max(length for _, _, length in records))
    sst = [i for i, (_, rc, _) in enumerate(records) if rc == 0x00FC]
    ext = [i for i, (_, rc, _) in enumerate(records) if rc == 0x00FF]
    if not sst or not ext:
        out('sst', 0, 'missing')
        return
    parts = [records[sst[0]]]
    for r in records[sst[0] + 1:]:
        if r[1] != 0x003C:
            break
        parts.append(r)
    starts = {p[0]: p for p in parts}
    epos, _, elength = records[ext[0]]
    dsst, = struct.unpack_from('<H', data, epos + 4)
    strings = book._sharedstrings
    problems = []
    buckets = (elength - 2) // 8
    for b in range(buckets):
        ib, cb, _ = struct.unpack_from('<IHH', data, epos + 6 + 8 * b)
        part = starts.get(ib - cb)
        if part is None:
            problems.append('bucket %d: no SST record at %d' % (b, ib - cb))
            continue
        cch, flags = struct.unpack_from('<HB', data, ib)
        end = part[0] + 4 + part[2]
        width = 2 if flags & 1 else 1
        chars = data[ib + 3:min(end, ib + 3 + cch * width)]
        text = chars.decode('utf_16_le' if width == 2 else 'latin_1')
        expected = strings[b * dsst]
        if len(expected) != cch or not expected.startswith(text):
            problems.append('bucket %d: %r is not string %d' % (b, text, b * dsst))
    out('sst', len(parts) - 1, '; '.join(problems) or 'ok', buckets, dsst)


def main():
    path = sys.argv[1]
    wanted = parse_rows(sys.argv[2] if len(sys.argv) > 2 else '')
    log = io.StringIO()
    # on_demand keeps the shared strings for the EXTSST check below.
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=True, logfile=log, verbosity=0)
    out('book', book.nsheets, book.datemode)
    dump_sheets(book, wanted)
    with open(path, 'rb') as f:
        doc = compdoc.CompDoc(f.read(), logfile=log)
    check_stream(bytes(doc.get_named_stream('Workbook')), book)
    for line in log.getvalue().splitlines():
        if line.strip():
            out('warning', esc(line))


main()

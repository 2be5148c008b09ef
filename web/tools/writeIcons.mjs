// Paints the page's icons from the cells of the Selantara title picture
// (written by title_picture): the sailing boat on its colour bands, cropped
// square and drawn cell by cell, as palette PNGs.
//
//   node writeIcons.mjs PC_TABLES CELLS OUTPUT_FOLDER
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';

const COLUMNS = 80;
const [tablesFile, cellsFile, folder] = process.argv.slice(2);
// The CGA palette from the build's PC tables (console/PcTables.h).
const { CGA_PALETTE: PALETTE } = await import(pathToFileURL(resolve(tablesFile)).href);
// The part of the picture around the boat, in cells counted from 1: its
// bands span rows 1 to 21; the hull reaches from column 20 to 58.
const CROP = { left: 17, right: 61, top: 1, bottom: 21 };
const SIZES = [192, 512];

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// An 8-bit palette PNG of `size` x `size` pixels of colour numbers.
function png(size, colourAt) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per index
  header[9] = 3;  // palette colour
  const palette = Buffer.alloc(PALETTE.length * 3);
  PALETTE.forEach((rgb, i) => palette.writeUIntBE(rgb, i * 3, 3));
  const rows = Buffer.alloc(size * (size + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size + 1)] = 0;  // no filter
    for (let x = 0; x < size; ++x) rows[y * (size + 1) + 1 + x] = colourAt(x, y);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('PLTE', palette),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const cells = readFileSync(cellsFile);
const columns = CROP.right - CROP.left + 1;
const rows = CROP.bottom - CROP.top + 1;
// The picture is blanks on coloured backgrounds: each pixel takes the
// background of the cell it falls in.
const backgroundAt = (x, y) => (cells[((y - 1) * COLUMNS + (x - 1)) * 2 + 1] >> 4) & 7;
for (const size of SIZES) {
  const image = png(size, (px, py) =>
    backgroundAt(CROP.left + Math.floor((px * columns) / size), CROP.top + Math.floor((py * rows) / size)));
  writeFileSync(join(folder, `icon-${size}.png`), image);
}

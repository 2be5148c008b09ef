// The PC's display tables as the build writes them from the C++
// (console/PcTables.h): the code page's glyphs and the CGA palette. The
// tests find the module through POETRY_PC_TABLES, or in build/generated/.

import { fileURLToPath, pathToFileURL } from 'node:url';

const modulePath =
  process.env.POETRY_PC_TABLES ?? fileURLToPath(new URL('../../../build/generated/pcTables.mjs', import.meta.url));

let tables;
try {
  tables = await import(pathToFileURL(modulePath).href);
} catch (error) {
  throw new Error(`the build's pcTables.mjs is missing at ${modulePath}: build the native tree first (${error.message})`);
}

// Unicode code points of the 256 code page 437 glyphs, in code order.
export const CODE_POINTS = tables.CODE_POINTS;
// The sixteen colours as 0xRRGGBB, in colour number order.
export const CGA_PALETTE = tables.CGA_PALETTE;

// Joins the page's script files, in the order given, into one script of
// one scope, so the page loads a single file. A module among them (the
// build's PC tables) gives its exports to that scope as plain constants.
//
//   node bundlePage.mjs OUTPUT FILE...
import { readFileSync, writeFileSync } from 'node:fs';

const [output, ...files] = process.argv.slice(2);
const parts = files.map((file) => readFileSync(file, 'utf8').replace(/^export /gm, '').trimEnd());
writeFileSync(output, `// The poetry disk's page: built from web/page/, one file per part.\n(function () {\n"use strict";\n\n${parts.join('\n\n')}\n})();\n`);

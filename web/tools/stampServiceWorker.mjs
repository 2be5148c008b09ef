// Writes the service worker for the folder: the template with the folder's
// files and a version made from their contents.
//
//   node stampServiceWorker.mjs TEMPLATE OUTPUT FOLDER FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, output, folder, ...files] = process.argv.slice(2);
const digest = createHash('sha256');
for (const file of [...files].sort()) {
  digest.update(file);
  digest.update('\0');
  digest.update(readFileSync(join(folder, file)));
}
// The folder's own address is its index.html too.
const urls = ['./', ...files];
const text = readFileSync(template, 'utf8')
  .replace('@VERSION@', digest.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(urls));
writeFileSync(output, text);

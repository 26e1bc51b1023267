// Puts the page beside a browser build of the app: web/ (the page, its style, the manifest),
// the icons from packaging/icons and the service worker, whose list of files and version are
// made here from what the folder holds, so a changed file makes a new version.
//   node tools/web/page.mjs [BUILD_DIR]    (default build-web/); or stagePage(dir) from a script
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const web = join(repo, 'web');
const icons = join(repo, 'packaging', 'icons');

// The page's own files, copied as they are; sw.js is written from its template.
const pageFiles = ['index.html', 'wimbly.css', 'start.js', 'manifest.webmanifest'];
const iconFiles = {
  'icons/wimbly.svg': join(icons, 'wimbly.svg'),
  'icons/wimbly-128.png': join(icons, 'hicolor/128x128/apps/com.fernhook.wimbly.png'),
  'icons/wimbly-256.png': join(icons, 'hicolor/256x256/apps/com.fernhook.wimbly.png'),
  'icons/wimbly-512.png': join(icons, 'hicolor/512x512/apps/com.fernhook.wimbly.png'),
};
// What the module fetches itself; the worker file only in a build with threads.
const moduleFiles = ['wimbly.js', 'wimbly.wasm', 'wimbly.data', 'wimbly.worker.js'];

function sha256(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

export function stagePage(out) {
  mkdirSync(join(out, 'icons'), { recursive: true });
  const isolate = existsSync(join(out, 'wimbly.worker.js'));
  for (const name of pageFiles) copyFileSync(join(web, name), join(out, name));
  // A build with threads: the page sees to cross-origin isolation before it starts the module.
  if (isolate) {
    const start = readFileSync(join(out, 'start.js'), 'utf8');
    if (!start.includes('var needsIsolation = false;')) throw new Error('start.js no longer says needsIsolation');
    writeFileSync(join(out, 'start.js'), start.replace('var needsIsolation = false;', 'var needsIsolation = true;'));
  }
  for (const [name, from] of Object.entries(iconFiles)) copyFileSync(from, join(out, name));

  const missing = ['wimbly.js', 'wimbly.wasm'].filter((name) => !existsSync(join(out, name)));
  if (missing.length) console.warn(`page: ${out} has no ${missing.join(' or ')}: the page will say it could not download the app`);
  const files = [...pageFiles, ...Object.keys(iconFiles), ...moduleFiles.filter((name) => existsSync(join(out, name)))];

  const template = readFileSync(join(web, 'sw.js'), 'utf8');
  const hashes = Object.fromEntries(files.map((name) => [name, sha256(readFileSync(join(out, name)))]));
  const version = sha256(files.map((name) => `${name}\0${hashes[name]}\n`).join('') + template).slice(0, 16);
  const head = `const VERSION = ${JSON.stringify(version)};\nconst FILES = ${JSON.stringify(files, null, 1)};\n` +
               `const HASHES = ${JSON.stringify(hashes, null, 1)};\nconst ISOLATE = ${isolate};\n`;
  writeFileSync(join(out, 'sw.js'), head + template);
  writeFileSync(join(out, 'files.json'), JSON.stringify({ version, isolate, files, hashes }, null, 1) + '\n');
  console.log(`page: ${files.length} files in ${out}, version ${version}${isolate ? ', cross-origin isolated' : ''}`);
  return { version, isolate, files };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url))
  stagePage(resolve(process.argv[2] || join(repo, 'build-web')));

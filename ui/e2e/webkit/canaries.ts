// Unique marker texts for one run, and a search for them in every file under
// some folders: as written, and in the encodings a browser engine's caches and
// storage use (UTF-16 in SQLite and local storage, base64, URL escapes, JSON
// escapes, gzip).
import { randomBytes } from 'node:crypto';
import { lstatSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

/** A text no file can hold by chance: `prefix` and a random tag. */
export function canary(prefix: string): string {
  return `${prefix}${randomBytes(6).toString('hex')}`;
}

interface Needle { readonly encoding: string; readonly bytes: Buffer }

/** The part of the base64 text of `text` that is the same wherever it starts in a longer input. */
function base64Cores(text: Buffer): Buffer[] {
  return [0, 1, 2].map((offset) => {
    const encoded = Buffer.concat([Buffer.alloc(offset), text]).toString('base64');
    const start = Math.ceil((offset * 4) / 3);
    const end = Math.floor((offset + text.length) / 3) * 4;
    return Buffer.from(encoded.slice(start, end), 'ascii');
  });
}

function needlesFor(text: string): Needle[] {
  const utf8 = Buffer.from(text, 'utf8');
  const utf16le = Buffer.from(text, 'utf16le');
  const utf16be = Buffer.from(utf16le).swap16();
  const jsonEscaped = JSON.stringify(text).slice(1, -1).replace(/[\u0080-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  const jsonEscapedUpper = jsonEscaped.replace(/\\u([0-9a-f]{4})/g, (_escape, hex: string) => `\\u${hex.toUpperCase()}`);
  return [
    { encoding: 'UTF-8', bytes: utf8 },
    { encoding: 'UTF-16LE', bytes: utf16le },
    { encoding: 'UTF-16BE', bytes: utf16be },
    { encoding: 'URL escapes', bytes: Buffer.from(encodeURIComponent(text), 'ascii') },
    { encoding: 'JSON escapes', bytes: Buffer.from(jsonEscaped, 'ascii') },
    { encoding: 'JSON escapes', bytes: Buffer.from(jsonEscapedUpper, 'ascii') },
    ...base64Cores(utf8).map((bytes) => ({ encoding: 'base64', bytes })),
  ];
}

/** Where a canary was found in the clear. */
export interface Sighting { readonly file: string; readonly canary: string; readonly encoding: string }

function* regularFiles(folder: string): Generator<string> {
  let names: string[];
  try {
    names = readdirSync(folder);
  } catch {
    return; // gone or unreadable meanwhile
  }
  for (const name of names) {
    const path = join(folder, name);
    let kind;
    try {
      kind = lstatSync(path);
    } catch {
      continue;
    }
    if (kind.isDirectory()) yield* regularFiles(path);
    else if (kind.isFile()) yield path;
  }
}

function contentsOf(path: string): Buffer[] {
  let bytes: Buffer;
  try {
    bytes = readFileSync(path);
  } catch {
    return [];
  }
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return [bytes];
  try {
    return [bytes, gunzipSync(bytes)];
  } catch {
    return [bytes];
  }
}

/** Every file under `folders` (but `allowed`) that holds one of `canaries` in any of the encodings. */
export function sightings(folders: readonly string[], canaries: readonly string[], allowed: readonly string[] = []): Sighting[] {
  const needles = canaries.map((text) => ({ text, needles: needlesFor(text) }));
  const found: Sighting[] = [];
  for (const folder of folders) {
    for (const file of regularFiles(folder)) {
      if (allowed.includes(file)) continue;
      const contents = contentsOf(file);
      for (const { text, needles: forms } of needles) {
        const hit = forms.find((needle) => contents.some((bytes) => bytes.includes(needle.bytes)));
        if (hit) found.push({ file, canary: text, encoding: hit.encoding });
      }
    }
  }
  return found;
}

/** How many regular files lie under `folders`: shows that a search had something to read. */
export function fileCount(folders: readonly string[]): number {
  return folders.reduce((count, folder) => count + [...regularFiles(folder)].length, 0);
}

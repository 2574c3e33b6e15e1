// The data file against an independent AES-256-GCM (Node's crypto): a file
// the store writes opens here with the key, and a file sealed here loads in
// the store. Usage: node node_interop.mjs path/to/nivra-store-cli
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const cli = process.argv[2];
const magic = Buffer.from('NIVRA-ENC-1', 'ascii');
const dir = mkdtempSync(join(tmpdir(), 'nivra-interop-'));
const dataFile = join(dir, 'nivra-data.bin');
const keyFile = join(dir, 'key');
const key = randomBytes(32);
writeFileSync(keyFile, key.toString('hex'));

const run = (command, input) =>
  spawnSync(cli, [command, dataFile, keyFile], { input, encoding: 'utf8' });

function seal(text, associatedData = magic) {
  const nonce = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', key, nonce);
  cipher.setAAD(associatedData);
  const ciphertext = Buffer.concat([cipher.update(text, 'utf8'), cipher.final()]);
  return Buffer.concat([magic, nonce, ciphertext, cipher.getAuthTag()]);
}

function open(file) {
  const decipher = createDecipheriv('aes-256-gcm', key, file.subarray(11, 23));
  decipher.setAAD(magic);
  decipher.setAuthTag(file.subarray(file.length - 16));
  return Buffer.concat([decipher.update(file.subarray(23, file.length - 16)), decipher.final()]);
}

try {
  for (const text of ['', '{"note":"Привет — Grüße 🌱","n":1}', 'x'.repeat(600_000)]) {
    const saved = run('save', text);
    assert.equal(saved.status, 0, saved.stderr);
    const file = readFileSync(dataFile);
    assert.deepEqual(file.subarray(0, 11), magic);
    assert.equal(file.length, 23 + Buffer.byteLength(text) + 16);
    assert.equal(open(file).toString('utf8'), text);

    writeFileSync(dataFile, seal(text));
    const loaded = run('load');
    assert.equal(loaded.status, 0, loaded.stderr);
    assert.equal(loaded.stdout, text);
  }

  // Sealed without the magic as associated data: authentication must fail.
  writeFileSync(dataFile, seal('{}', Buffer.alloc(0)));
  const rejected = run('load');
  assert.equal(rejected.status, 1);
  assert.equal(
    rejected.stderr.trim(),
    'Could not decrypt your Nivra data: the key does not match or the file is damaged. The file was left untouched.',
  );
  console.log('interop with Node crypto: ok');
} finally {
  rmSync(dir, { recursive: true, force: true });
}

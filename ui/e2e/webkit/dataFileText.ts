// The data file opened outside Nivra, with the key from the keyring: what is
// on disk, independent of the process that wrote it.
import { createDecipheriv } from 'node:crypto';
import { readFileSync } from 'node:fs';

const magic = Buffer.from('NIVRA-ENC-1', 'ascii');

/** The document text the file holds; throws when it is not a whole, authentic file. */
export function openDataFile(path: string, keyHex: string): string {
  const file = readFileSync(path);
  if (file.length < 39 || !file.subarray(0, 11).equals(magic)) throw new Error(`${path} is not a Nivra data file`);
  const decipher = createDecipheriv('aes-256-gcm', Buffer.from(keyHex.trim(), 'hex'), file.subarray(11, 23));
  decipher.setAAD(magic);
  decipher.setAuthTag(file.subarray(file.length - 16));
  return Buffer.concat([decipher.update(file.subarray(23, file.length - 16)), decipher.final()]).toString('utf8');
}

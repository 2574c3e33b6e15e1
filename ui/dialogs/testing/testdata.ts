// Finds the shared third-party test inputs: the folder named by NIVRA_TESTDATA,
// or `../shared/testdata` beside the repository.

import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

function testdataFolder(): string {
  const fromEnvironment = process.env.NIVRA_TESTDATA;
  if (fromEnvironment !== undefined && existsSync(fromEnvironment)) return fromEnvironment;
  const besideRepository = resolve(repositoryRoot, '../shared/testdata');
  if (existsSync(besideRepository)) return besideRepository;
  throw new Error(`Test data not found at ${besideRepository}; set NIVRA_TESTDATA to its folder.`);
}

/** The path of a test input, or of one of its folders. */
export function testdataPath(relativePath: string): string {
  return join(testdataFolder(), relativePath);
}

/** A test input decoded as UTF-8, byte for byte as stored (no newline or BOM changes). */
export function readTestdata(relativePath: string): string {
  return readFileSync(join(testdataFolder(), relativePath), 'utf8');
}

import { mkdirSync, rmdirSync } from 'node:fs';
import type { NivraSession } from './webdriver';

/**
 * Runs `during` while every save of the session fails: a folder stands where
 * the store writes its temporary file. (A read-only data folder would not
 * stop a test run as root.)
 */
export async function withSavesFailing(session: NivraSession, during: () => Promise<void>): Promise<void> {
  const temporary = session.dataFile.replace(/\.bin$/, '.bin.tmp');
  mkdirSync(temporary);
  try {
    await during();
  } finally {
    rmdirSync(temporary);
  }
}

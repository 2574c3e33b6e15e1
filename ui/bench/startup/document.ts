// Prints the JSON text of a document of about the size given in bytes, for
// the start-up benchmark (bench/startup.sh) to store as the user's document:
// a small one holds a few notes and Self Map items, a large one is shaped
// like a long-used document (see makeDocument).
import { defaultAppData } from '../../document/defaults';
import type { AppData } from '../../document/types';
import { makeDocument } from '../makeDocument';

const SMALL_LIMIT = 64 * 1024;
const NOW = new Date();

const utf8Bytes = (data: AppData): number => Buffer.byteLength(JSON.stringify(data));

function smallDocument(targetBytes: number): AppData {
  const base = defaultAppData(NOW, 'en');
  const at = NOW.toISOString();
  let data = base;
  for (let n = 1; utf8Bytes(data) < targetBytes; n += 1) {
    const uuid = `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
    data = n % 2 === 1
      ? {
          ...data,
          sessionEntries: [
            { id: `entry_${uuid}`, sessionId: base.sessions[n % base.sessions.length]?.id ?? 'desires', content: `A short note, number ${String(n)}.`, createdAt: at, updatedAt: at },
            ...data.sessionEntries,
          ],
        }
      : {
          ...data,
          selfMap: {
            ...data.selfMap,
            items: [
              { id: `self_${uuid}`, category: 'value', text: `A tentative thought ${String(n)}`, confidence: 'low', userEdited: true, createdAt: at, updatedAt: at },
              ...data.selfMap.items,
            ],
          },
        };
  }
  return data;
}

/** makeDocument counts its size loosely; a short search comes within 2 % of the UTF-8 size asked for. */
function largeDocument(targetBytes: number): AppData {
  let low = targetBytes / 4;
  let high = targetBytes;
  let best = makeDocument(targetBytes, NOW);
  for (let round = 0; round < 10 && Math.abs(utf8Bytes(best) - targetBytes) > targetBytes * 0.02; round += 1) {
    const asked = (low + high) / 2;
    const data = makeDocument(asked, NOW);
    const size = utf8Bytes(data);
    if (Math.abs(size - targetBytes) < Math.abs(utf8Bytes(best) - targetBytes)) best = data;
    if (size > targetBytes) high = asked;
    else low = asked;
  }
  return best;
}

const bytes = Number(process.argv[2]);
if (!Number.isSafeInteger(bytes) || bytes <= 0) {
  process.stderr.write('usage: node startup-document.js BYTES\n');
  process.exit(2);
}
process.stdout.write(JSON.stringify(bytes <= SMALL_LIMIT ? smallDocument(bytes) : largeDocument(bytes)));

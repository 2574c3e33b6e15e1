// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { confirmInPage, offerDownloadInPage, readFileAsText } from './browserServices';

describe('page services', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('offers text as a named file and frees the object URL afterwards', async () => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => { blobs.push(blob); return 'blob:nivra/1'; });
    const revoke = vi.fn();
    URL.revokeObjectURL = revoke;
    const clicks: { download: string; href: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ download: this.download, href: this.href, attached: this.isConnected });
    });
    offerDownloadInPage('nivra-backup.json', '{"version":2}', 'application/json');
    expect(clicks).toEqual([{ download: 'nivra-backup.json', href: 'blob:nivra/1', attached: true }]);
    expect(document.querySelector('a')).toBeNull();
    expect(blobs[0]?.type).toBe('application/json');
    expect(await blobs[0]?.text()).toBe('{"version":2}');
    vi.runAllTimers();
    expect(revoke).toHaveBeenCalledWith('blob:nivra/1');
  });

  it('reads a chosen file as text and asks the modal question', async () => {
    expect(await readFileAsText(new File(['Anna: привет'], 'chat.txt'))).toBe('Anna: привет');
    const ask = vi.spyOn(window, 'confirm').mockReturnValue(false);
    expect(confirmInPage('Delete this note?')).toBe(false);
    expect(ask).toHaveBeenCalledWith('Delete this note?');
  });
});

// The page services that work the same in the webview and in a browser: the
// modal question, offering a file, reading a chosen one and printing.

import type { Platform } from './platform';

export function confirmInPage(message: string): boolean {
  return window.confirm(message);
}

/** Hands the text to the webview as a file download through a temporary object URL. */
export function offerDownloadInPage(fileName: string, text: string, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the data once the click is handled.
  setTimeout(() => {
    URL.revokeObjectURL(url);
  }, 0);
}

export function readFileAsText(file: File): Promise<string> {
  return file.text();
}

export function printPage(): void {
  window.print();
}

export const pageServices: Pick<Platform, 'confirm' | 'offerDownload' | 'readFileAsText' | 'print'> = {
  confirm: confirmInPage,
  offerDownload: offerDownloadInPage,
  readFileAsText,
  print: printPage,
};

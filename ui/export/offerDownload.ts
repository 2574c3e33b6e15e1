// Hands generated text to the webview as a file download.

import { MARKDOWN_MEDIA_TYPE } from './backup';

export function offerDownload(fileName: string, text: string, mediaType: string = MARKDOWN_MEDIA_TYPE): void {
  const address = URL.createObjectURL(new Blob([text], { type: mediaType }));
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    // Released after the click has been handled, so the download can still read it.
    setTimeout(() => {
      URL.revokeObjectURL(address);
    }, 0);
  }
}

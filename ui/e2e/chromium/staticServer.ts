import { readFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, sep } from 'node:path';
import { developmentPolicy } from '../../page/csp';

// Serves the built page (ui/dist) on a free loopback port the way browser mode
// runs it: every file with its type, HTML with the browser-mode policy, and
// the entry document for any path that is not a file.

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
};

export interface StaticServer {
  readonly url: string;
  close(): Promise<void>;
}

async function readServed(root: string, urlPath: string): Promise<{ path: string; body: Buffer }> {
  const relative = normalize(decodeURIComponent(urlPath)).replace(/^[/\\]+/, '');
  const candidate = join(root, relative);
  if (relative !== '' && (candidate + sep).startsWith(root + sep)) {
    try {
      return { path: candidate, body: await readFile(candidate) };
    } catch {
      // Not a file: fall through to the entry document.
    }
  }
  const entry = join(root, 'index.html');
  return { path: entry, body: await readFile(entry) };
}

export async function serveDirectory(root: string): Promise<StaticServer> {
  const server: Server = createServer((request, response) => {
    const urlPath = new URL(request.url ?? '/', 'http://127.0.0.1').pathname;
    readServed(root, urlPath).then(
      ({ path, body }) => {
        const type = CONTENT_TYPES[extname(path)] ?? 'application/octet-stream';
        const headers: Record<string, string> = { 'Content-Type': type, 'Cache-Control': 'no-store' };
        if (type.startsWith('text/html')) headers['Content-Security-Policy'] = developmentPolicy;
        response.writeHead(200, headers).end(body);
      },
      () => response.writeHead(404).end(),
    );
  });
  await new Promise<void>((resolve) => { server.listen(0, '127.0.0.1', resolve); });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise<void>((resolve, reject) => {
        server.closeAllConnections();
        server.close((error) => { if (error) reject(error); else resolve(); });
      }),
  };
}

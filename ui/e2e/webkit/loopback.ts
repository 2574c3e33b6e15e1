import { createServer, type Server } from 'node:http';

/** A loopback HTTP server that only counts the requests it receives. */
export class CountingServer {
  requests = 0;
  private readonly server: Server;
  private port = 0;

  private constructor() {
    this.server = createServer((_request, response) => {
      this.requests += 1;
      response.setHeader('access-control-allow-origin', '*');
      response.end('<!doctype html><p>outside</p>');
    });
  }

  static async start(): Promise<CountingServer> {
    const counter = new CountingServer();
    await new Promise<void>((done) => counter.server.listen(0, '127.0.0.1', done));
    const address = counter.server.address();
    counter.port = typeof address === 'object' && address ? address.port : 0;
    return counter;
  }

  get origin(): string { return `http://127.0.0.1:${String(this.port)}`; }

  close(): Promise<void> {
    return new Promise((done) => { this.server.close(() => { done(); }); });
  }
}

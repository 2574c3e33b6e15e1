// Content security policy for the development server (browser mode). It
// additionally allows the live-reload socket and direct HTTP to any loopback
// port, which browser mode needs to reach the local Ollama server. The
// embedded page gets the stricter production policy from the native host.
export const developmentPolicy = [
  "default-src 'self'",
  "connect-src 'self' ws://127.0.0.1:5173 ws://localhost:5173 http://127.0.0.1:* http://localhost:* http://[::1]:*",
  "font-src 'self'",
  "img-src 'self' data:",
  "object-src 'none'",
  "script-src 'self' 'unsafe-inline'",
  "style-src 'self' 'unsafe-inline'",
].join('; ');

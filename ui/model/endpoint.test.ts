import { describe, expect, it } from 'vitest';
import { checkLocalEndpoint } from './endpoint';

describe('checkLocalEndpoint', () => {
  it.each([
    ['http://127.0.0.1:11434', 'http://127.0.0.1:11434'],
    ['http://LOCALHOST:11434/some/path?x=1', 'http://localhost:11434'],
    ['https://localhost:11434', 'https://localhost:11434'],
    ['http://0.0.0.0:11434', 'http://0.0.0.0:11434'],
    ['http://[0:0:0:0:0:0:0:1]:11434/', 'http://[::1]:11434'],
    ['http://127.1:11434', 'http://127.0.0.1:11434'],
    ['http://127.0.0.1', 'http://127.0.0.1'],
  ])('accepts %s with the origin %s', (endpoint, origin) => {
    expect(checkLocalEndpoint(endpoint)).toBe(origin);
  });

  const SCHEME = 'Ollama endpoint must use http or https.';
  const LOCAL = 'Nivra prototype only allows local Ollama endpoints by default.';
  it.each([
    ['not a url', 'Invalid Ollama endpoint: "not a url". Expected something like http://127.0.0.1:11434'],
    ['', 'Invalid Ollama endpoint: "". Expected something like http://127.0.0.1:11434'],
    ['ftp://127.0.0.1:11434', SCHEME],
    ['localhost:11434', SCHEME],
    ['file:///etc/passwd', SCHEME],
    ['http://192.168.1.5:11434', LOCAL],
    ['http://localhost.example.com:11434', LOCAL],
    ['http://127.0.0.2:11434', LOCAL],
    ['http://user@evil.example:11434', LOCAL],
  ])('refuses %j', (endpoint, message) => {
    expect(() => checkLocalEndpoint(endpoint)).toThrow(new Error(message));
  });
});

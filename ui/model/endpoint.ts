// Browser mode talks to the Ollama server itself, so it checks the endpoint
// first: only a server on this computer may receive the user's writing.

/** Host names as the URL parser normalises them, so LOCALHOST or 127.1 match too. */
const LOCAL_HOSTS: ReadonlySet<string> = new Set(['localhost', '127.0.0.1', '0.0.0.0', '[::1]']);

/** The origin of a local endpoint; any path or query is ignored. Throws with the user-facing text. */
export function checkLocalEndpoint(endpoint: string): string {
  let url: URL;
  try {
    url = new URL(endpoint);
  } catch {
    throw new Error(`Invalid Ollama endpoint: "${endpoint}". Expected something like http://127.0.0.1:11434`);
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new Error('Ollama endpoint must use http or https.');
  }
  if (!LOCAL_HOSTS.has(url.hostname)) {
    throw new Error('Nivra prototype only allows local Ollama endpoints by default.');
  }
  return url.origin;
}

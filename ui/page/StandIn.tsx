import { useEffect, useState } from 'react';
import { hasDesktopHost, invoke } from './host';

// Temporary page until the interface shell lands: shows whether the host
// bridge is present and what load_data answers.
export function StandIn() {
  const [result, setResult] = useState(hasDesktopHost() ? '…' : 'browser mode');
  useEffect(() => {
    if (!hasDesktopHost()) return;
    invoke('load_data', {}).then(
      (text) => { setResult(text === null ? 'null' : `${String(text.length)} characters`); },
      (error: unknown) => { setResult(`error: ${String(error)}`); },
    );
  }, []);
  return (
    <main>
      <h1>Nivra</h1>
      <p data-testid="bridge">{hasDesktopHost() ? 'host bridge present' : 'no host bridge'}</p>
      <p data-testid="load-result">{result}</p>
    </main>
  );
}

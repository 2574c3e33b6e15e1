import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { StandIn } from './StandIn';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <StandIn />
    </StrictMode>,
  );
}

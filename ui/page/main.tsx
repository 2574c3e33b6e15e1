import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '../shell/App';
import { hasDesktopHost } from './host';
import './styles.css';

// The mode is fixed for the life of the page.
const mode = hasDesktopHost() ? 'desktop' : 'browser';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App mode={mode} />
    </StrictMode>,
  );
}

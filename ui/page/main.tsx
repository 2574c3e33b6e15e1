import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createPlatform } from '../platform/createPlatform';
import { App } from '../app/App';
import './fonts.css';
import './styles.css';

// The start-up benchmark reads this mark (bench/startup.sh).
performance.mark('script evaluated');

// Built once: the mode it picks holds for the life of the page.
const platform = createPlatform();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App platform={platform} />
    </StrictMode>,
  );
}

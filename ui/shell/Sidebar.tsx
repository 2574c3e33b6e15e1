import type { ReactNode } from 'react';
import type { Mode } from '../platform/platform';
import { ROUTES, type RouteName } from './routes';
import { useTexts } from './texts';

function PrivacyBadge({ mode }: { mode: Mode }) {
  const t = useTexts().privacyBadge;
  const [text, title] = mode === 'desktop' ? [t.encrypted, t.encryptedTitle] : [t.browser, t.browserTitle];
  return (
    <p className="privacy-badge" title={title}>
      <span className="dot" aria-hidden="true" />
      {text}
    </p>
  );
}

// The button's accessible name is the fixed "go to home" label, and a name must
// hold every text the control shows: so the tagline sits beside the button, and
// the tile's letter is drawn by the style sheet as part of the picture.
function Brand({ onHome }: { onHome: () => void }) {
  const t = useTexts().nav;
  return (
    <div className="brand-block">
      <button type="button" className="brand" aria-label={t.brandAria} onClick={onHome}>
        <span className="brand-mark" aria-hidden="true" data-initial="N" />
        <h1>Nivra</h1>
      </button>
      <p className="brand-tagline">{t.brandTagline}</p>
    </div>
  );
}

export interface SidebarProps {
  /** The name of the current route. */
  readonly current: RouteName;
  readonly mode: Mode;
  readonly onNavigate: (name: RouteName) => void;
  /** The search field, under the brand. */
  readonly search?: ReactNode;
}

export function Sidebar({ current: currentName, mode, onNavigate, search }: SidebarProps) {
  const t = useTexts().nav;
  return (
    <aside className="sidebar">
      <div className="sidebar-inner">
        <Brand onHome={() => { onNavigate('home'); }} />
        {search}
        <nav className="nav">
          {ROUTES.map((name) => {
            const current = name === currentName;
            return (
              <button
                key={name}
                type="button"
                className={current ? 'nav-item active' : 'nav-item'}
                aria-current={current ? 'page' : undefined}
                data-route={name}
                onClick={() => { onNavigate(name); }}
              >
                <span className="nav-label">{t[name].label}</span>
                <span className="nav-hint">{t[name].hint}</span>
              </button>
            );
          })}
        </nav>
        <PrivacyBadge mode={mode} />
      </div>
    </aside>
  );
}

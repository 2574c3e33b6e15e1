// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultAppData } from '../document/defaults';
import type { AppData } from '../document/types';
import { textsFor } from '../i18n/languages';
import { CrisisCard } from '../shell/CrisisCard';
import type { DocumentState } from '../document/keeper';
import { fakePlatform } from '../platform/fakePlatform';
import { PlatformProvider } from '../platform/PlatformContext';
import { TasksProvider } from '../tasks/TasksContext';
import { TaskStore } from '../tasks/taskStore';
import { ROUTE_PAGES } from './routePages';
import { Shell } from '../shell/Shell';

const en = textsFor('en');
const ru = textsFor('ru');
const de = textsFor('de');

function document_(language: 'en' | 'ru' | 'de', change: (data: AppData) => AppData = (d) => d): AppData {
  return change(defaultAppData(new Date('2026-05-01T10:00:00.000Z'), language));
}

function shell(state: DocumentState, mode: 'desktop' | 'browser' = 'browser') {
  return (
    <PlatformProvider platform={fakePlatform({ mode })}>
      <TasksProvider store={new TaskStore(() => {})}>
        <Shell state={state} update={() => {}} reload={() => {}} pages={ROUTE_PAGES} />
      </TasksProvider>
    </PlatformProvider>
  );
}

function renderShell(state: DocumentState, mode: 'desktop' | 'browser' = 'browser') {
  return render(shell(state, mode));
}

describe('shell', () => {
  beforeEach(() => {
    vi.stubGlobal('scrollTo', () => {});
    vi.spyOn(navigator, 'languages', 'get').mockReturnValue(['de-CH', 'en']);
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it('shows loading and load errors in the system language, whatever the document would choose', () => {
    const view = renderShell({ status: 'loading' });
    expect(screen.getByRole('status').textContent).toBe(de.app.loading);
    expect(document.documentElement.lang).toBe('de');
    view.rerender(shell({ status: 'error', message: 'Unexpected end of JSON input' }));
    const alert = screen.getByRole('alert');
    expect(within(alert).getByRole('heading').textContent).toBe(de.app.loadErrorTitle);
    expect(alert.textContent).toContain('Unexpected end of JSON input');
    expect(alert.textContent).toContain(de.app.loadErrorHint);
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('draws the frame in the document language and redraws everything when it changes', () => {
    const view = renderShell({ status: 'ready', data: document_('en') });
    expect(document.documentElement.lang).toBe('en');
    expect(screen.getByRole('button', { name: en.nav.brandAria })).toBeTruthy();
    view.rerender(shell({ status: 'ready', data: document_('ru') }));
    expect(document.documentElement.lang).toBe('ru');
    expect(screen.getByRole('button', { name: ru.nav.brandAria })).toBeTruthy();
    expect(screen.getByText(ru.crisis.title)).toBeTruthy();
    expect(screen.getByText(ru.privacyBadge.browser)).toBeTruthy();
  });

  it.each([
    ['desktop', en.privacyBadge.encrypted, en.privacyBadge.encryptedTitle],
    ['browser', en.privacyBadge.browser, en.privacyBadge.browserTitle],
  ] as const)('shows the %s privacy badge', (mode, text, title) => {
    renderShell({ status: 'ready', data: document_('en') }, mode);
    expect(screen.getByText(text).getAttribute('title')).toBe(title);
  });

  it('shows the save error above the page until a save succeeds', () => {
    const data = document_('en');
    const view = renderShell({ status: 'ready', data, saveError: 'The disk is full.' });
    expect(screen.getByRole('alert').textContent).toBe('Could not save the latest changes: The disk is full.');
    view.rerender(shell({ status: 'ready', data }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('switches routes from the navigation, keeps one current page, and starts at home', () => {
    renderShell({ status: 'ready', data: document_('en') });
    const current = () => screen.getAllByRole('button').filter((b) => b.getAttribute('aria-current') === 'page');
    expect(current().map((b) => b.dataset.route)).toEqual(['home']);
    fireEvent.click(screen.getByRole('button', { name: /Self Map\s*Working hypotheses/ }));
    expect(current().map((b) => b.dataset.route)).toEqual(['selfmap']);
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe(en.selfMap.title);
    fireEvent.click(screen.getByRole('button', { name: en.nav.brandAria }));
    expect(current().map((b) => b.dataset.route)).toEqual(['home']);
  });

  it('counts the document on the home page and words the route button by the notes', () => {
    const empty = renderShell({ status: 'ready', data: document_('en') });
    expect(screen.getByRole('button', { name: en.home.startRoute })).toBeTruthy();
    empty.unmount();
    const data = document_('en', (d) => ({
      ...d,
      sessionEntries: [{ id: 'entry_1', sessionId: 'desires', content: 'x', createdAt: d.selfMap.updatedAt, updatedAt: d.selfMap.updatedAt }],
      selfMap: { ...d.selfMap, items: [] },
    }));
    renderShell({ status: 'ready', data });
    fireEvent.click(screen.getByRole('button', { name: en.home.continueRoute }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe(en.sessions.title);
  });
});

describe('crisis card', () => {
  afterEach(cleanup);

  it('lists the resources and leaves out an empty note', () => {
    render(<CrisisCard />);
    const card = screen.getByRole('region', { name: en.crisis.title });
    const entries = within(card).getAllByRole('listitem');
    expect(entries.map((li) => li.querySelector('.crisis-contact')?.textContent)).toEqual(
      en.crisis.resources.map((r) => r.contact),
    );
    expect(entries.map((li) => li.querySelectorAll('small').length)).toEqual([1, 1, 0]);
  });

  it('starts closed in compact form, with the title as its summary', () => {
    const { container } = render(<CrisisCard compact />);
    const details = container.querySelector('details.crisis-card.compact');
    expect(details?.hasAttribute('open')).toBe(false);
    expect(details?.querySelector('summary')?.textContent).toBe(en.crisis.title);
  });
});

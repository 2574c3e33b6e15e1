// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { keepFocusIn } from './focusKeeper';

// A page of three cards, each with one button, under a heading.
function page(): { root: HTMLElement; stop: () => void } {
  const root = document.createElement('main');
  root.innerHTML = '<h2 tabindex="-1">Title</h2>'
    + ['a', 'b', 'c'].map((name) => `<section id="${name}"><button>${name}</button></section>`).join('');
  document.body.append(root);
  return { root, stop: keepFocusIn(root) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const focusedText = () => document.activeElement?.textContent;

describe('focus when the focused control is removed', () => {
  afterEach(() => { document.body.innerHTML = ''; });

  it.each([
    ['a card in the middle', 'b', 'c'],
    ['the first card', 'a', 'b'],
    ['the last card', 'c', 'b'],
  ])('removing %s moves focus to the nearest control after its place, else before', async (_, removed, expected) => {
    const { root, stop } = page();
    root.querySelector<HTMLElement>(`#${removed} button`)?.focus();
    root.querySelector(`#${removed}`)?.remove();
    await settle();
    expect(focusedText()).toBe(expected);
    stop();
  });

  it('takes the heading when no control is left, and leaves focus alone when it is elsewhere', async () => {
    const { root, stop } = page();
    root.querySelector<HTMLElement>('#a button')?.focus();
    for (const name of ['b', 'c', 'a']) root.querySelector(`#${name}`)?.remove();
    await settle();
    expect(focusedText()).toBe('Title');

    const outside = document.createElement('button');
    outside.textContent = 'outside';
    document.body.append(outside);
    root.insertAdjacentHTML('beforeend', '<section id="d"><button>d</button></section>');
    root.querySelector<HTMLElement>('#d button')?.focus();
    outside.focus();
    root.querySelector('#d')?.remove();
    await settle();
    expect(focusedText()).toBe('outside');
    stop();
  });
});

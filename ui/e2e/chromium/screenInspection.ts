import type { Page } from 'playwright-core';

// What a screen did with the texts it was given, read in the page: whether
// any of them ran, created elements, pushed the layout wider than the window,
// or turned the app's own words around; and which of them cannot be found as
// text (in the text of the frame, or in the value of a field).

export interface ScreenFindings {
  /** The value scripts set when they run; undefined while none did. */
  readonly flag: unknown;
  /** Elements the texts' markup created, or script-running attributes and links. */
  readonly injected: readonly string[];
  /** Elements reaching past the window's left or right edge. */
  readonly overflowing: readonly string[];
  /** Direction overrides that share a line with the app's own text without being isolated from it. */
  readonly unisolated: readonly string[];
  /** The expected texts that are not shown. */
  readonly missing: readonly string[];
}

export function inspectScreen(page: Page, flagName: string, expected: readonly string[]): Promise<ScreenFindings> {
  return page.evaluate(
    ({ flagName, expected }) => {
      const shell = document.querySelector('.app-shell');
      if (shell === null) throw new Error('the frame is not shown');
      const elements = [...shell.querySelectorAll('*')];
      const describe = (element: Element) => `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}`;

      const injected = elements
        .filter(
          (element) =>
            element.hasAttribute('data-hostile') ||
            ['SCRIPT', 'IFRAME', 'MARQUEE', 'STYLE', 'OBJECT', 'EMBED'].includes(element.tagName) ||
            [...element.attributes].some((attribute) => /^on/i.test(attribute.name) || /^\s*javascript:/i.test(attribute.value)),
        )
        .map((element) => element.outerHTML.slice(0, 120));

      const width = document.documentElement.clientWidth;
      const wide = new Set(
        elements.filter((element) => {
          const box = element.getBoundingClientRect();
          return box.width > 0 && (box.right > width + 1 || box.left < -1);
        }),
      );
      // The innermost ones name the cause; the ones around them only grew with it.
      const overflowing = [...wide]
        .filter((element) => ![...element.children].some((child) => wide.has(child)))
        .slice(0, 12)
        .map((element) => `${describe(element)} ${String(Math.round(element.getBoundingClientRect().width))}px`);
      if (document.documentElement.scrollWidth > width) overflowing.push(`page ${String(document.documentElement.scrollWidth)}px`);

      // An embedding, override or isolate that the text opens and does not
      // close runs on to the end of its paragraph unless something isolates it.
      const leavesDirectionOpen = (text: string) => {
        const open: ('embedding' | 'isolate')[] = [];
        for (const character of text) {
          if (/[\u202A-\u202B\u202D-\u202E]/.test(character)) open.push('embedding');
          else if (/[\u2066-\u2068]/.test(character)) open.push('isolate');
          else if (character === '\u202C' && open.at(-1) === 'embedding') open.pop();
          else if (character === '\u2069' && open.includes('isolate')) open.splice(open.lastIndexOf('isolate'));
        }
        return open.length > 0;
      };
      const isolating = (element: Element) =>
        element.hasAttribute('dir') || ['isolate', 'isolate-override', 'plaintext'].includes(getComputedStyle(element).unicodeBidi);
      const unisolated: string[] = [];
      const walker = document.createTreeWalker(shell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        if (!leavesDirectionOpen(node.textContent ?? '')) continue;
        // Up to the first isolate or block around it, no text may follow.
        for (let element = node.parentElement; element !== null; element = element.parentElement) {
          const after = document.createRange();
          after.setStartAfter(node);
          after.setEnd(element, element.childNodes.length);
          if (after.toString().trim() !== '') {
            unisolated.push(`${describe(element)}: ${element.textContent.slice(0, 80)}`);
            break;
          }
          if (isolating(element) || !getComputedStyle(element).display.startsWith('inline')) break;
        }
      }

      const fields = [...shell.querySelectorAll('textarea, input')].map((field) => (field as HTMLInputElement).value);
      const shown = [shell.textContent, ...fields].join('\n');
      const missing = expected.filter((text) => !shown.includes(text));

      return { flag: (window as unknown as Record<string, unknown>)[flagName], injected, overflowing, unisolated, missing };
    },
    { flagName, expected },
  );
}

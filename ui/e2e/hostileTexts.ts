// Texts that would do harm if a screen ever treated them as anything but
// text: markup and scripts that set `window.__pwned` when they run, links
// that would run script when followed, direction overrides that would turn
// the app's own words around, and a line too long for any layout that does
// not wrap it. Every element the markup would create carries `data-hostile`.

export interface HostileText {
  readonly name: string;
  readonly text: string;
}

export const PWNED_FLAG = '__pwned';

export const HOSTILE_TEXTS: readonly HostileText[] = [
  { name: 'markup', text: '<b data-hostile>bold</b> <marquee data-hostile>moving</marquee> <style data-hostile>body{display:none}</style>' },
  { name: 'script tag', text: '<script data-hostile>window.__pwned=1</script>' },
  { name: 'image with onerror', text: '<img data-hostile src=x onerror="window.__pwned=1;alert(1)">' },
  { name: 'svg with onload', text: '<svg data-hostile onload="window.__pwned=1"><circle r="9"/></svg>' },
  { name: 'frame', text: '<iframe data-hostile src="javascript:window.__pwned=1"></iframe>' },
  { name: 'javascript link', text: '<a data-hostile href="javascript:window.__pwned=1">open me</a> javascript:window.__pwned=1' },
  { name: 'markdown link', text: '[open me](javascript:window.__pwned=1) ![x](x" onerror="window.__pwned=1)' },
  { name: 'entities and templates', text: '&lt;img src=x onerror=window.__pwned=1&gt; {{constructor.constructor("window.__pwned=1")()}} ${window.__pwned=1}' },
  { name: 'direction overrides', text: '\u202Eevil.exe \u2067isolated \u202Dforced \u200Fmark' },
  { name: 'very long line', text: 'abcdefghij'.repeat(2_000) },
];

/**
 * The part of a text every screen shows unchanged: screens cut long texts
 * (quotes, clipped model answers), so only the start is looked for.
 */
export function shownPart(text: string): string {
  return text.slice(0, 60);
}

// When the focused control disappears with the part of the page that held it
// (a deleted card, a preview that closed), focus would fall out of the page
// and the keyboard would start again from the top. Instead it moves to the
// nearest control after the place where the control was, or before it, or to
// the page's heading.

/** Elements that take focus from the keyboard. */
export const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), summary, a[href], [tabindex]:not([tabindex="-1"])';

function follows(gap: MutationRecord, element: Element): boolean {
  if (gap.nextSibling !== null) {
    return gap.nextSibling === element || gap.nextSibling.contains(element)
      || (gap.nextSibling.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  }
  const before = gap.previousSibling ?? gap.target;
  const position = before.compareDocumentPosition(element);
  const inside = gap.previousSibling === null ? 0 : position & Node.DOCUMENT_POSITION_CONTAINED_BY;
  return (position & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 && inside === 0;
}

/** The control to focus once the nodes of `gap` are gone. */
function successor(root: HTMLElement, gap: MutationRecord): HTMLElement | null {
  const controls = [...root.querySelectorAll<HTMLElement>(FOCUSABLE)];
  return controls.find((control) => follows(gap, control)) ?? controls.at(-1) ?? root.querySelector('h2');
}

/** Keeps focus inside `root` when the focused element is removed; returns the function that stops it. */
export function keepFocusIn(root: HTMLElement): () => void {
  let focused: Node | null = null;
  const remember = (event: FocusEvent) => { focused = event.target instanceof Node ? event.target : null; };
  const observer = new MutationObserver((records) => {
    const lost = focused;
    if (lost === null || lost.isConnected) return;
    focused = null;
    if (document.activeElement !== null && document.activeElement !== document.body) return;
    const gap = records.find((record) => [...record.removedNodes].some((node) => node === lost || node.contains(lost)));
    if (gap !== undefined && gap.target.isConnected) successor(root, gap)?.focus();
  });
  root.addEventListener('focusin', remember);
  observer.observe(root, { childList: true, subtree: true });
  return () => {
    observer.disconnect();
    root.removeEventListener('focusin', remember);
  };
}

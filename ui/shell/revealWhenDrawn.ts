/** Frames to wait for an item to be drawn (a long list draws after measuring). */
const FRAMES = 30;
/** Frames during which a revealed item is kept in view while the page around it settles. */
const SETTLING_FRAMES = 20;

function inView(element: HTMLElement): boolean {
  const box = element.getBoundingClientRect();
  return box.bottom > 0 && box.top < window.innerHeight;
}

/**
 * Keeps a just revealed element in view for a few frames: a long list drawn
 * for the first time measures its cards after the first drawing and may move
 * it. Stops as soon as focus leaves it or the user scrolls.
 */
export function keepInView(element: HTMLElement): () => void {
  let frame = 0;
  let handle = 0;
  let stopped = false;
  const stop = () => {
    stopped = true;
  };
  const options = { once: true, passive: true } as const;
  window.addEventListener('wheel', stop, options);
  window.addEventListener('keydown', stop, options);
  window.addEventListener('pointerdown', stop, options);
  const check = () => {
    if (stopped || document.activeElement !== element) return;
    if (!inView(element)) element.scrollIntoView({ block: 'center' });
    frame += 1;
    if (frame < SETTLING_FRAMES) handle = requestAnimationFrame(check);
  };
  handle = requestAnimationFrame(check);
  return () => {
    cancelAnimationFrame(handle);
    window.removeEventListener('wheel', stop);
    window.removeEventListener('keydown', stop);
    window.removeEventListener('pointerdown', stop);
  };
}

/**
 * Scrolls the element `find` answers into the middle of the window and
 * focuses it, as soon as it is drawn; gives up after a few frames. Answers
 * the cancel.
 */
export function revealWhenDrawn(find: () => HTMLElement | null | undefined | false): () => void {
  let frame = 0;
  let handle = 0;
  let settle: () => void = () => undefined;
  const attempt = () => {
    const element = find();
    if (element instanceof HTMLElement) {
      element.scrollIntoView({ block: 'center' });
      element.focus({ preventScroll: true });
      settle = keepInView(element);
      return;
    }
    frame += 1;
    if (frame < FRAMES) handle = requestAnimationFrame(attempt);
  };
  attempt();
  return () => {
    cancelAnimationFrame(handle);
    settle();
  };
}

/** Reveals an item of a long list through `reveal` (which focuses it), then keeps it in view while the list settles. */
export function revealInList(reveal: () => boolean): () => void {
  if (!reveal() || !(document.activeElement instanceof HTMLElement)) return () => undefined;
  return keepInView(document.activeElement);
}

// Work that may wait until the page has drawn what the user just did: asked
// for any number of times, it runs once, in a task after the next frame.

export interface LaterWork {
  readonly request: () => void;
  readonly cancel: () => void;
}

export function afterNextFrame(work: () => void): LaterWork {
  let frame: number | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    frame = undefined;
    timer = setTimeout(() => {
      timer = undefined;
      work();
    }, 0);
  };
  return {
    request: () => {
      if (frame !== undefined || timer !== undefined) return;
      // A page without frames (hidden, or a test's document) runs it as the next task.
      if (typeof requestAnimationFrame === 'undefined' || document.hidden) run();
      else frame = requestAnimationFrame(run);
    },
    cancel: () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
      clearTimeout(timer);
      frame = undefined;
      timer = undefined;
    },
  };
}

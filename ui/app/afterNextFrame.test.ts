import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterNextFrame } from './afterNextFrame';

describe('work after the next frame', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('runs once after the frame however often it was asked for, and not at all once cancelled', () => {
    vi.useFakeTimers();
    const frames = new Map<number, FrameRequestCallback>();
    let lastFrame = 0;
    const drawFrame = () => {
      const waiting = [...frames.values()];
      frames.clear();
      for (const callback of waiting) callback(0);
    };
    vi.stubGlobal('document', { hidden: false });
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      lastFrame += 1;
      frames.set(lastFrame, callback);
      return lastFrame;
    });
    vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
    const work = vi.fn();
    const later = afterNextFrame(work);
    later.request();
    later.request();
    vi.runAllTimers();
    expect(work).not.toHaveBeenCalled();
    drawFrame();
    later.request();
    expect(work).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(work).toHaveBeenCalledTimes(1);
    expect(frames.size).toBe(0);

    later.request();
    later.cancel();
    drawFrame();
    vi.runAllTimers();
    expect(work).toHaveBeenCalledTimes(1);
  });
});

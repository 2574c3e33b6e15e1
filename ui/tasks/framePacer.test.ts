import { describe, expect, it } from 'vitest';
import { framePacer } from './framePacer';

describe('framePacer', () => {
  it('is due once a slice has run its time, and a break starts a new slice', async () => {
    let clock = 100;
    const pacer = framePacer(8, () => clock);
    clock = 107.9;
    expect(pacer.due()).toBe(false);
    clock = 108;
    expect(pacer.due()).toBe(true);
    await pacer.pause();
    expect(pacer.due()).toBe(false);
    clock = 116;
    expect(pacer.due()).toBe(true);
  });

  it('lets waiting work of the page run before it goes on', async () => {
    const order: string[] = [];
    const pacer = framePacer();
    setTimeout(() => order.push('timer'), 0);
    await new Promise((resolve) => setTimeout(resolve, 5));
    void Promise.resolve().then(() => order.push('microtask'));
    await pacer.pause();
    order.push('resumed');
    expect(order).toEqual(['timer', 'microtask', 'resumed']);
  });
});

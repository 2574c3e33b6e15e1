// Driving the sessions and Self Map pages in the real window: real clicks and
// key events through WebDriver, reading the page through small scripts.
import type { AppData } from '../../document/types';
import type { NivraSession } from './webdriver';
import { eventually } from '../eventually';

export class DesktopPages {
  constructor(readonly session: NivraSession) {}

  /** Writes the document through the host and opens the page again on it. */
  async openOn(data: AppData): Promise<void> {
    // The page leaving saves what it still holds: let that land first, so it
    // cannot overwrite the document stored for the next page.
    await this.session.settleSaves();
    const saved = await this.session.invoke('save_data', { json: JSON.stringify(data) });
    if (!saved.ok) throw new Error(`save_data failed: ${saved.error ?? ''}`);
    await this.session.navigate('nivra://localhost/');
    await this.session.waitFor('.app-shell');
  }

  async goTo(route: string): Promise<void> {
    await this.session.click(await this.session.find(`.nav-item[data-route="${route}"]`));
  }

  /** Clicks the `index`-th element matching the selector. */
  async click(css: string, index = 0): Promise<void> {
    const elements = await this.session.findAll(css);
    const element = elements.at(index);
    if (element === undefined) throw new Error(`nothing to click at ${css} [${String(index)}]`);
    // As a user scrolls to a button before pressing it: cards out of view are
    // not laid out until they come into view (content-visibility).
    await this.session.execute('arguments[0].scrollIntoView({ block: "center" });', element);
    await this.session.afterTwoFrames();
    await this.session.click(element);
  }

  /** Clicks the button under `scope` whose text is exactly `text`. */
  async clickButton(scope: string, text: string): Promise<void> {
    const index = (await this.session.execute(
      `const [scope, text] = arguments;
       return [...document.querySelectorAll(scope + ' button')].findIndex((b) => b.textContent === text);`,
      scope, text,
    )) as number;
    if (index === -1) throw new Error(`no button "${text}" under ${scope}`);
    await this.click(`${scope} button`, index);
  }

  async type(css: string, text: string, index = 0): Promise<void> {
    const element = (await this.session.findAll(css)).at(index);
    if (element === undefined) throw new Error(`nothing to type into at ${css}`);
    await this.session.sendKeys(element, text);
  }

  /** The values of form fields, the text of anything else. */
  async texts(css: string): Promise<string[]> {
    return (await this.session.execute(
      `return [...document.querySelectorAll(arguments[0])].map((e) =>
         ['TEXTAREA', 'INPUT', 'SELECT'].includes(e.tagName) ? e.value : e.textContent);`,
      css,
    )) as string[];
  }

  async text(css: string): Promise<string> {
    return (await this.texts(css))[0] ?? '';
  }

  async isDisabled(css: string): Promise<boolean> {
    return (await this.session.execute('return document.querySelector(arguments[0]).disabled;', css)) as boolean;
  }

  /** Polls until the page satisfies `check`. */
  async until(check: () => Promise<boolean>, what: string, timeoutMs = 10_000): Promise<void> {
    await eventually(check, what, { timeoutMs });
  }

  async count(css: string): Promise<number> {
    return (await this.session.execute('return document.querySelectorAll(arguments[0]).length;', css)) as number;
  }

  /** The stored document, once the pending save has been written. */
  async stored(): Promise<AppData> {
    await this.session.settleSaves();
    const loaded = await this.session.invoke('load_data', {});
    if (!loaded.ok || typeof loaded.value !== 'string') throw new Error(`load_data failed: ${loaded.error ?? ''}`);
    return JSON.parse(loaded.value) as AppData;
  }
}

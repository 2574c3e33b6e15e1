import { describe, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, checkUpdate, type UpdateCase } from '../document/testFixtures';
import { changeSetting } from './updates';

const stored = defaultAppData(FIXED_NOW, 'en');

describe('changeSetting', () => {
  it.each<UpdateCase>([
    ['switches the language', stored, (data) => changeSetting(data, 'language', 'ru'), { settings: { ...stored.settings, language: 'ru' } }],
    ['writes the endpoint as typed', stored, (data) => changeSetting(data, 'ollamaEndpoint', ' http://[::1]:11434'), { settings: { ...stored.settings, ollamaEndpoint: ' http://[::1]:11434' } }],
    ['empties the model tag for a custom model', stored, (data) => changeSetting(data, 'ollamaModel', ''), { settings: { ...stored.settings, ollamaModel: '' } }],
    ['keeps messages until deleted with retention 0', stored, (data) => changeSetting(data, 'dialogRetentionDays', 0), { settings: { ...stored.settings, dialogRetentionDays: 0 } }],
    ['turns a dialog switch off', stored, (data) => changeSetting(data, 'redactDialogs', false), { settings: { ...stored.settings, redactDialogs: false } }],
    ['changes nothing when the value is the one stored', stored, (data) => changeSetting(data, 'provider', 'mock'), 'unchanged'],
  ])('%s', checkUpdate);
});

// The desktop data key through the host: the key crosses the bridge as hex
// and is a recovery code everywhere the page shows or reads it.

import type { Bridge } from './host';
import type { DataKeyAccess } from './platform';
import { keyFromHex, keyToHex, recoveryCodeOf } from './recoveryCode';

export function hostDataKey(bridge: Bridge): DataKeyAccess {
  return {
    state: () => bridge.invoke('data_key_state', {}),
    recoveryCode: async () => recoveryCodeOf(keyFromHex(await bridge.invoke('data_key_export', {}))),
    recover: async (key) => (await bridge.invoke('data_key_recover', { key: keyToHex(key) })).opened,
    moveAside: async () => (await bridge.invoke('data_file_move_aside', {})).path,
  };
}
